#include "net/HttpResponseParser.h"

#include <algorithm>

#include "net/NetErrors.h"

namespace sorbeth {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// A chunk-size line (size and extensions) longer than this is not a real one.
constexpr size_t kMaxChunkLine = 1024;
// 15 hexadecimal digits stay below 2^60: no overflow while adding them up.
constexpr size_t kMaxChunkDigits = 15;
constexpr size_t kMaxLengthDigits = 18;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Control bytes never belong in a status or header line (a bare CR or LF would let one line
// pass for two); TAB is allowed.
bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
  });
}

// The characters of a header name or a chunk extension's name (a "token" of HTTP).
bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// Chunk extensions: any number of ";" name ["=" (token / quoted text)], blanks around the marks.
bool AreChunkExtensions(std::string_view text) {
  auto skipBlanks = [&text] {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  };
  auto takeToken = [&text] {
    size_t n = 0;
    while (n < text.size() && IsTokenChar(text[n])) ++n;
    text.remove_prefix(n);
    return n > 0;
  };
  while (true) {
    skipBlanks();
    if (text.empty()) return true;
    if (text.front() != ';') return false;
    text.remove_prefix(1);
    skipBlanks();
    if (!takeToken()) return false;
    skipBlanks();
    if (text.empty() || text.front() != '=') continue;
    text.remove_prefix(1);
    skipBlanks();
    if (!text.empty() && text.front() == '"') {
      size_t end = 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      if (end >= text.size()) return false;  // the quotes never close
      text.remove_prefix(end + 1);
    } else if (!takeToken()) {
      return false;
    }
  }
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

}  // namespace

std::string CHttpResponseParser::Header(const std::string& lowerCaseName) const {
  auto it = headers_.find(lowerCaseName);
  return it == headers_.end() ? std::string() : it->second;
}

void CHttpResponseParser::Reset() {
  state_ = State::kHeaders;
  error_ = 0;
  headersDone_ = false;
  headerText_.clear();
  status_ = 0;
  headers_.clear();
  contentLengthCount_ = 0;
  contentLength_ = 0;
  bodySize_ = 0;
  chunkLeft_ = 0;
  chunkLine_.clear();
  chunkEndSeen_ = 0;
}

void CHttpResponseParser::Fail(int code) {
  state_ = State::kFailed;
  error_ = code;
}

size_t CHttpResponseParser::Feed(std::string_view bytes) {
  size_t used = 0;
  while (used < bytes.size()) {
    const std::string_view rest = bytes.substr(used);
    switch (state_) {
      case State::kHeaders: {
        used += FeedHeaders(rest);
        // Stop after the headers, so that the caller can look at the status first.
        if (headersDone_ || state_ == State::kFailed) return used;
        break;
      }
      case State::kFixedBody: {
        const size_t take =
            static_cast<size_t>(std::min<uint64_t>(rest.size(), contentLength_ - bodySize_));
        used += take;
        if (DeliverBody(rest.substr(0, take), net_error::kFixedWrite)) return used;
        if (bodySize_ == contentLength_) state_ = State::kComplete;
        break;
      }
      case State::kUntilClose:
        used += rest.size();
        DeliverBody(rest, net_error::kFixedWrite);
        break;
      case State::kChunkSize:
        used += FeedChunkSize(rest);
        break;
      case State::kChunkData: {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(rest.size(), chunkLeft_));
        used += take;
        chunkLeft_ -= take;
        if (DeliverBody(rest.substr(0, take), net_error::kChunkWrite)) return used;
        if (chunkLeft_ == 0) state_ = State::kChunkDataEnd;
        break;
      }
      case State::kChunkDataEnd: {
        // The line end after the chunk's data, possibly split across reads.
        if (rest[0] != kLineEnd[chunkEndSeen_]) {
          Fail(net_error::kChunkEnd);
          return used;
        }
        ++used;
        if (++chunkEndSeen_ == 2) {
          chunkEndSeen_ = 0;
          state_ = State::kChunkSize;
        }
        break;
      }
      case State::kComplete:
      case State::kFailed:
        return used;
    }
  }
  return used;
}

size_t CHttpResponseParser::FeedHeaders(std::string_view bytes) {
  // Only the bytes up to the end of the headers belong to them; the rest is the body.
  const size_t searchFrom = headerText_.size() < 3 ? 0 : headerText_.size() - 3;
  const size_t room =
      limits_.maxHeaderBytes > headerText_.size() ? limits_.maxHeaderBytes - headerText_.size() : 0;
  headerText_.append(bytes.substr(0, std::min(bytes.size(), room + 1)));
  const size_t end = headerText_.find(kHeaderEnd, searchFrom);
  if (end == std::string::npos) {
    if (headerText_.size() > limits_.maxHeaderBytes) {
      Fail(headerText_.find(kLineEnd) == std::string::npos ? net_error::kStatusLine
                                                           : net_error::kHeaderLine);
    }
    return std::min(bytes.size(), room + 1);
  }
  const size_t appended = std::min(bytes.size(), room + 1);
  const size_t keep = end + kHeaderEnd.size();
  const size_t used = appended - (headerText_.size() - keep);
  headerText_.resize(keep);
  if (ParseHeaders()) return used;
  const bool interim = status_ >= 100 && status_ < 200 && status_ != 101;
  if (interim) {
    // An interim answer (100 Continue and the like): the real response follows it.
    const CHttpLimits limits = limits_;
    BodySink sink = std::move(sink_);
    Reset();
    limits_ = limits;
    sink_ = std::move(sink);
    return used;
  }
  headersDone_ = true;
  ChooseBody();
  return used;
}

bool CHttpResponseParser::ParseHeaders() {
  std::string_view text = headerText_;
  size_t lineEnd = text.find(kLineEnd);
  if (ParseStatusLine(text.substr(0, lineEnd))) return true;
  size_t at = lineEnd + kLineEnd.size();
  while (true) {
    lineEnd = text.find(kLineEnd, at);
    if (lineEnd == at) break;  // the empty line that ends the headers
    if (ParseHeaderLine(text.substr(at, lineEnd - at))) return true;
    at = lineEnd + kLineEnd.size();
  }
  return false;
}

bool CHttpResponseParser::ParseStatusLine(std::string_view line) {
  // "HTTP/1.0" or "HTTP/1.1", " ", three digits, then nothing or a blank and a reason phrase.
  const bool valid = line.size() >= 12 && line.substr(0, 7) == "HTTP/1." &&
                     (line[7] == '0' || line[7] == '1') && line[8] == ' ' && IsDigit(line[9]) &&
                     IsDigit(line[10]) && IsDigit(line[11]) && line[9] != '0' &&
                     (line.size() == 12 || line[12] == ' ') && !HasControlByte(line);
  if (!valid) {
    Fail(net_error::kStatusLine);
    return true;
  }
  status_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  return false;
}

bool CHttpResponseParser::ParseHeaderLine(std::string_view line) {
  const size_t colon = line.find(':');
  // A line without a colon, or one that continues the previous line (obsolete folding), is not
  // a header.
  if (colon == std::string_view::npos || IsBlank(line.front()) || HasControlByte(line)) {
    Fail(net_error::kHeaderLine);
    return true;
  }
  if (colon == 0) {
    Fail(net_error::kHeaderName);
    return true;
  }
  if (!IsToken(line.substr(0, colon))) {
    Fail(net_error::kHeaderLine);
    return true;
  }
  std::string name(line.substr(0, colon));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (name == "content-length") ++contentLengthCount_;
  headers_[name].append(TrimBlanks(line.substr(colon + 1)));
  return false;
}

bool CHttpResponseParser::ChooseBody() {
  auto length = headers_.find("content-length");
  auto coding = headers_.find("transfer-encoding");
  if (status_ == 101 || status_ == 204 || status_ == 304) {
    // These never carry a body, whatever their headers say.
    state_ = State::kComplete;
    return false;
  }
  if (length != headers_.end()) {
    // One plain decimal number, and only one: two lengths, or a length beside a transfer coding,
    // leave the body's end in doubt.
    const std::string& text = length->second;
    const bool valid = contentLengthCount_ == 1 && coding == headers_.end() && !text.empty() &&
                       text.size() <= kMaxLengthDigits &&
                       std::all_of(text.begin(), text.end(), IsDigit);
    if (!valid) {
      Fail(net_error::kContentLength);
      return true;
    }
    contentLength_ = std::stoull(text);
    if (contentLength_ > limits_.maxBodyBytes) {
      Fail(net_error::kBodyTooLarge);
      return true;
    }
    state_ = contentLength_ == 0 ? State::kComplete : State::kFixedBody;
    return false;
  }
  if (coding != headers_.end()) {
    if (!EqualsIgnoringCase(coding->second, "chunked")) {
      Fail(net_error::kTransferEncoding);
      return true;
    }
    state_ = State::kChunkSize;
    return false;
  }
  // Neither: the body runs until the server closes the connection.
  state_ = State::kUntilClose;
  return false;
}

size_t CHttpResponseParser::FeedChunkSize(std::string_view bytes) {
  const size_t searchFrom = chunkLine_.empty() ? 0 : chunkLine_.size() - 1;
  const size_t take = std::min(bytes.size(), kMaxChunkLine + 2 - chunkLine_.size());
  chunkLine_.append(bytes.substr(0, take));
  const size_t end = chunkLine_.find(kLineEnd, searchFrom);
  if (end == std::string::npos) {
    if (chunkLine_.size() > kMaxChunkLine) Fail(net_error::kChunkSize);
    return take;
  }
  const size_t used = take - (chunkLine_.size() - (end + kLineEnd.size()));
  chunkLine_.resize(end);
  ParseChunkSize();
  chunkLine_.clear();
  return used;
}

bool CHttpResponseParser::ParseChunkSize() {
  // Hexadecimal digits, then optionally extensions (ignored).
  uint64_t size = 0;
  size_t digits = 0;
  for (; digits < chunkLine_.size() && HexValue(chunkLine_[digits]) >= 0; ++digits) {
    if (digits == kMaxChunkDigits) break;
    size = size * 16 + static_cast<uint64_t>(HexValue(chunkLine_[digits]));
  }
  const std::string_view rest = std::string_view(chunkLine_).substr(digits);
  // Blanks may stand before an extension, but not alone after the size.
  const bool valid =
      digits > 0 && digits <= kMaxChunkDigits && !HasControlByte(chunkLine_) &&
      (rest.empty() || (AreChunkExtensions(rest) && rest.find(';') != std::string_view::npos));
  if (!valid) {
    Fail(net_error::kChunkSize);
    return true;
  }
  if (bodySize_ + size > limits_.maxBodyBytes) {
    Fail(net_error::kBodyTooLarge);
    return true;
  }
  if (size == 0) {
    // The last chunk; trailer headers are not read.
    state_ = State::kComplete;
    return false;
  }
  chunkLeft_ = size;
  state_ = State::kChunkData;
  return false;
}

bool CHttpResponseParser::DeliverBody(std::string_view bytes, int writeError) {
  if (bytes.empty()) return false;
  if (bodySize_ + bytes.size() > limits_.maxBodyBytes) {
    Fail(net_error::kBodyTooLarge);
    return true;
  }
  bodySize_ += bytes.size();
  if (sink_ && sink_(bytes)) {
    Fail(writeError);
    return true;
  }
  return false;
}

void CHttpResponseParser::FinishInput() {
  if (state_ == State::kUntilClose) {
    state_ = State::kComplete;
  } else if (state_ != State::kComplete && state_ != State::kFailed) {
    Fail(net_error::kClosedEarly);
  }
}

}  // namespace sorbeth
