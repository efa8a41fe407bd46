// The response parser on byte buffers: the llhttp response cases, every split of a response, and
// malformed or oversized responses, which must end in a clear error and never in a wrong body.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "net/HttpResponseParser.h"
#include "net/NetErrors.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

// The outcome of one Parse run: whether the parser reached a complete response, its error code (0
// when none), its status code, and every body piece the sink received, joined in the order they
// arrived.
struct Parsed {
  bool complete = false;
  int error = 0;
  int status = 0;
  std::string body;
};

// Feeds `bytes` in pieces of `step` bytes (0: all at once), then closes the input when
// `closed`.
Parsed Parse(const std::string& bytes, size_t step = 0, bool closed = true,
             CHttpLimits limits = {}) {
  // The limits are passed through so BodiesStopAtTheSizeLimit can lower maxBodyBytes; the other
  // tests use a default CHttpLimits.
  CHttpResponseParser parser(limits);
  Parsed out;
  // The sink appends each piece and returns false. ASinkThatFailsEndsTheResponse shows that a true
  // return ends the response with kFixedWrite, so false keeps the body flowing.
  parser.SetBodySink([&out](std::string_view piece) {
    out.body.append(piece);
    return false;
  });
  // With step 0 the whole buffer is one piece. Ten bytes at step 3 are offered at offsets 0, 3, 6
  // and 9, in pieces of 3, 3, 3 and 1 bytes, because substr clips the last piece.
  const size_t size = step == 0 ? bytes.size() : step;
  // The outer loop stops once the parser completes or fails. Bytes after the first response, such
  // as the trailing "HTTP/1.1 200 OK" in one well-formed case, are never offered.
  for (size_t at = 0; at < bytes.size() && !parser.IsComplete() && !parser.Failed();) {
    std::string_view piece = std::string_view(bytes).substr(at, size);
    // The parser may stop early (after the headers); the rest is fed again.
    while (!piece.empty() && !parser.IsComplete() && !parser.Failed()) {
      const size_t used = parser.Feed(piece);
      piece.remove_prefix(used);
      // A zero return before the headers are done ends the inner loop, so it does not spin on a
      // piece the parser takes nothing from. After the headers, a zero return is offered again.
      if (used == 0 && !parser.HeadersDone()) break;
    }
    at += size;
  }
  // FinishInput is what completes an until-close body, as in the HTTP/1.0 case, and what turns a
  // cut-off response into kClosedEarly. With closed false, a response that needs more bytes stays
  // incomplete.
  if (closed && !parser.IsComplete() && !parser.Failed()) parser.FinishInput();
  out.complete = parser.IsComplete();
  out.error = parser.ErrorCode();
  out.status = parser.StatusCode();
  return out;
}

// --- llhttp's response cases ----------------------------------------------------------------

struct LlhttpCase {
  // The file name plus the last "#" heading seen before the case; used only in failure messages.
  std::string title;
  std::string bytes;
  bool rejected = false;  // llhttp reported an error before the first message ended
  std::string body;       // the body of the first message
};

// Turns the test data's backslash escapes into bytes: \r, \n, \t and \f, \x with two hex digits,
// up to three octal digits, and any other escaped character as itself. A lone trailing backslash
// is kept. For example, "a\x41\101" becomes "aAA".
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    // i now points at the character after the backslash. Each branch leaves i on the last
    // character it used, and the loop's ++i moves past it.
    const char e = text[++i];
    if (e == 'r')
      out += '\r';
    else if (e == 'n')
      out += '\n';
    else if (e == 't')
      out += '\t';
    else if (e == 'f')
      out += '\f';
    else if (e == 'x' && i + 2 < text.size() + 1) {
      // The two hex digits after 'x' are converted, and i skips over them.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (e >= '0' && e <= '7') {
      // n counts octal digits starting at e itself, at most three. For "\12x", n is 2 and the
      // value is 10; i moves one more step, so the next pass reads 'x'.
      size_t n = 1;
      while (n < 3 && i + n < text.size() && text[i + n] >= '0' && text[i + n] <= '7') ++n;
      out += static_cast<char>(std::stoi(text.substr(i, n), nullptr, 8));
      i += n - 1;
    } else {
      out += e;
    }
  }
  return out;
}

// The raw message of an ```http block, by the rules of the test data's README.
std::string MessageBytes(std::vector<std::string> lines) {
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const bool last = i + 1 == lines.size();
    if (!line.empty() && line.back() == '\\' && !last) {
      line.pop_back();
      joined += line;
    } else {
      joined += line;
      if (!last) joined += "\r\n";
    }
  }
  return Unescape(joined);
}

// A meta line that marks a response case without skipBody opens a case. The next ```http block
// gives its bytes, and the following ```log block gives the expected outcome. Only events before
// the first "message complete" count, so rejected and body describe the first message alone.
std::vector<LlhttpCase> LoadCases(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Matches a meta whose first key is type "response", followed by a comma (more keys) or by the
  // closing brace.
  static const std::regex kStrict(R"re(meta=\{"type": "response"\s*[,}])re");
  // A body span is either quoted text with backslash escapes (group 1) or the bare word lf or cr
  // (group 2).
  static const std::regex kSpan(R"re(span\[body\]=(?:"((?:[^"\\]|\\.)*)"|(lf|cr)))re");
  std::vector<LlhttpCase> cases;
  std::string title;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Heading lines are remembered, so each case is labelled by the nearest heading above its meta
    // line.
    if (lines[i].rfind("#", 0) == 0) title = lines[i];
    if (!std::regex_search(lines[i], kStrict) || lines[i].find("skipBody") != std::string::npos) {
      continue;
    }
    size_t at = i + 1;
    while (at < lines.size() && lines[at] != "```http") ++at;
    std::vector<std::string> message;
    for (++at; at < lines.size() && lines[at] != "```"; ++at) message.push_back(lines[at]);
    // The final newline of the block is not part of the message.
    LlhttpCase entry;
    entry.title = file.filename().string() + " " + title;
    entry.bytes = MessageBytes(message);
    while (at < lines.size() && lines[at] != "```log") ++at;
    for (++at; at < lines.size() && lines[at] != "```"; ++at) {
      const std::string& event = lines[at];
      if (event.find("message complete") != std::string::npos) break;
      if (event.find(" error code=") != std::string::npos) entry.rejected = true;
      std::smatch match;
      if (std::regex_search(event, match, kSpan)) {
        // lf and cr become single bytes, and quoted spans are unescaped. Spans are appended,
        // because one body can be reported as several spans.
        entry.body += match[2].matched ? (match[2] == "lf" ? "\n" : "\r") : Unescape(match[1]);
      }
    }
    cases.push_back(entry);
    // Scanning resumes after the log block, so lines inside this case's blocks are never read as
    // new cases.
    i = at;
  }
  return cases;
}

TEST(HttpResponseParser, LlhttpCasesEndInTheirBodyOrAnErrorAtEverySplit) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  int cases = 0, accepted = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(SharedTestData() / "http" / "llhttp-response")) {
    for (const LlhttpCase& c : LoadCases(entry.path())) {
      ++cases;
      const Parsed whole = Parse(c.bytes);
      // The whole-buffer parse is the reference. If it completes, llhttp must not have rejected
      // the case and the bodies must match. Otherwise only a nonzero error is required, since this
      // parser may refuse what llhttp accepts.
      if (whole.complete) {
        ++accepted;
        EXPECT_FALSE(c.rejected) << c.title << ": accepted a response llhttp rejects";
        EXPECT_EQ(whole.body, c.body) << c.title;
      } else {
        EXPECT_NE(whole.error, 0) << c.title;
      }
      // Any split of the input gives the same outcome.
      for (size_t step : {1, 2, 7}) {
        // Every split must reproduce the whole-buffer result exactly, including the error code.
        const Parsed split = Parse(c.bytes, step);
        EXPECT_EQ(split.complete, whole.complete) << c.title << " in pieces of " << step;
        EXPECT_EQ(split.error, whole.error) << c.title << " in pieces of " << step;
        EXPECT_EQ(split.body, whole.body) << c.title << " in pieces of " << step;
      }
    }
  }
  // The lower bounds keep the test from passing when the loader finds few or no cases.
  EXPECT_GT(cases, 50);
  EXPECT_GT(accepted, 20);
}

// --- our own cases ----------------------------------------------------------------------------

TEST(HttpResponseParser, WellFormedResponses) {
  // closed says whether the input is finished after the bytes. Only the until-close case needs
  // true; every other case must complete from its bytes alone.
  struct Case {
    const char* title;
    std::string bytes;
    bool closed;
    int status;
    std::string body;
  };
  const std::string big(100000, 'x');
  const Case cases[] = {
      {"length zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 200, ""},
      {"fixed length", "HTTP/1.1 200 OK\r\ncontent-LENGTH: 5\r\n\r\nhello", false, 200, "hello"},
      {"bytes after the body are not part of it",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhiHTTP/1.1 200 OK", false, 200, "hi"},
      {"chunked with extensions",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;a=b\r\nhello\r\n1\r\n!\r\n0\r\n\r\n",
       false, 200, "hello!"},
      {"chunked upper-case hex",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\n", false, 200,
       "0123456789"},
      {"until close", "HTTP/1.0 200 OK\r\n\r\nall of it", true, 200, "all of it"},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, ""},
      {"interim answer first",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", false,
       201, "ok"},
      {"no reason phrase", "HTTP/1.1 404\r\nContent-Length: 1\r\n\r\nx", false, 404, "x"},
      {"large body", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + big, false, 200, big},
  };
  for (const Case& c : cases) {
    // Each case is parsed at once, byte by byte, and in pieces of three.
    for (size_t step : {0, 1, 3}) {
      const Parsed parsed = Parse(c.bytes, step, c.closed);
      EXPECT_TRUE(parsed.complete) << c.title << " error " << parsed.error;
      EXPECT_EQ(parsed.status, c.status) << c.title;
      EXPECT_EQ(parsed.body, c.body) << c.title;
    }
  }
}

// "X-A: 1" and "x-a:\t 2 " are read back as "12" under "x-a". Names match regardless of case, tabs
// and spaces around a value are dropped, and repeated values are joined with no separator.
TEST(HttpResponseParser, RepeatedHeadersAreJoinedUnderTheirLowerCaseName) {
  CHttpResponseParser parser;
  parser.Feed("HTTP/1.1 200 OK\r\nX-A: 1\r\nx-a:\t 2 \r\nContent-Length: 0\r\n\r\n");
  EXPECT_TRUE(parser.IsComplete());
  EXPECT_EQ(parser.Header("x-a"), "12");
}

TEST(HttpResponseParser, MalformedOrOversizedResponsesFailWithTheirCode) {
  using namespace net_error;
  struct Case {
    const char* title;
    std::string bytes;
    int error;
  };
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  // Every chunked case starts from complete headers, so its error comes from the chunk framing
  // alone.
  const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
  const Case cases[] = {
      {"not HTTP", "HTP/1.1 200 OK\r\n\r\n", kStatusLine},
      {"two-digit status", "HTTP/1.1 20 OK\r\n\r\n", kStatusLine},
      {"status line with a bare CR", "HTTP/1.1 200 OK\rContent-Length: 0\r\n\r\n", kStatusLine},
      {"status line never ends", "HTTP/1.1 200 " + std::string(70000, 'A'), kStatusLine},
      {"headers never end", ok + std::string(70000, 'A'), kHeaderLine},
      {"header without colon", ok + "Broken\r\n\r\n", kHeaderLine},
      {"folded header", ok + "A: 1\r\n  more\r\n\r\n", kHeaderLine},
      {"header with a bare LF", ok + "A: 1\nB: 2\r\n\r\n", kHeaderLine},
      {"empty header name", ok + ": x\r\n\r\n", kHeaderName},
      {"negative length", ok + "Content-Length: -1\r\n\r\n", kContentLength},
      {"overflowing length", ok + "Content-Length: 99999999999999999999999\r\n\r\n",
       kContentLength},
      {"length with text", ok + "Content-Length: 12abc\r\n\r\n", kContentLength},
      {"two lengths", ok + "Content-Length: 1\r\nContent-Length: 1\r\n\r\nx", kContentLength},
      {"length and chunked", ok + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n",
       kContentLength},
      {"length over the limit", ok + "Content-Length: 999999999999\r\n\r\n", kBodyTooLarge},
      {"unknown coding", ok + "Transfer-Encoding: gzip\r\n\r\n", kTransferEncoding},
      {"chunked twice", ok + "Transfer-Encoding: chunked, chunked\r\n\r\n", kTransferEncoding},
      {"chunk size not hex", chunked + "zz\r\n", kChunkSize},
      {"negative chunk size", chunked + "-5\r\nhello\r\n", kChunkSize},
      {"overflowing chunk size", chunked + "FFFFFFFFFFFFFFFFFF\r\n", kChunkSize},
      {"chunk size over the limit", chunked + "FFFFFFFFFF\r\n", kBodyTooLarge},
      {"chunk size line never ends", chunked + std::string(2000, '1'), kChunkSize},
      {"blank after chunk size", chunked + "5  \r\nhello\r\n0\r\n\r\n", kChunkSize},
      {"chunk data too long", chunked + "2\r\nabc\r\n0\r\n\r\n", kChunkEnd},
      {"closed in the body", ok + "Content-Length: 10\r\n\r\nshort", kClosedEarly},
      {"closed in a chunk", chunked + "5\r\nhel", kClosedEarly},
      {"closed in the headers", ok + "Content-Length: 1\r\n", kClosedEarly},
      {"closed before anything", "", kClosedEarly},
  };
  for (const Case& c : cases) {
    // Each malformed case must give the same code whole and byte by byte. Parse closes the input,
    // so truncated responses end in kClosedEarly.
    for (size_t step : {0, 1}) {
      const Parsed parsed = Parse(c.bytes, step);
      EXPECT_FALSE(parsed.complete) << c.title;
      EXPECT_EQ(parsed.error, c.error) << c.title << " in pieces of " << step;
    }
  }
}

// With a limit of 10: a declared length of 11 is refused from the headers, and two 6-byte chunks
// pass the limit on the second chunk. An until-close body fails on its 11th byte, and a body of
// exactly 10 bytes completes.
TEST(HttpResponseParser, BodiesStopAtTheSizeLimit) {
  CHttpLimits limits;
  limits.maxBodyBytes = 10;
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  EXPECT_EQ(Parse(ok + "Content-Length: 11\r\n\r\n", 0, true, limits).error,
            net_error::kBodyTooLarge);
  EXPECT_EQ(Parse(ok + "Transfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n6\r\nabcdef\r\n0\r\n\r\n",
                  1, true, limits)
                .error,
            net_error::kBodyTooLarge);
  EXPECT_EQ(Parse(ok + "\r\n" + std::string(11, 'x'), 0, true, limits).error,
            net_error::kBodyTooLarge);
  EXPECT_TRUE(Parse(ok + "Content-Length: 10\r\n\r\n0123456789", 0, false, limits).complete);
}

TEST(HttpResponseParser, ASinkThatFailsEndsTheResponse) {
  CHttpResponseParser parser;
  parser.SetBodySink([](std::string_view) { return true; });
  std::string_view bytes = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
  // The first Feed may stop after the headers. The second Feed hands "abc" to the sink, whose true
  // return fails the response.
  bytes.remove_prefix(parser.Feed(bytes));
  parser.Feed(bytes);
  EXPECT_EQ(parser.ErrorCode(), net_error::kFixedWrite);
}

}  // namespace
}  // namespace sorbeth::test
