// The HTTP client against servers the tests start on 127.0.0.1: requests as sent, bodies into
// memory and into files, redirects, servers that misbehave, and verified TLS.
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "file/FileName.h"
#include "net/NetErrors.h"
#include "support/LocalServer.h"

namespace sorbeth::test {
namespace {

// Every socket here is built from a URL given as UTF-8 through RequestUrl, with default options
// unless a test passes its own.
std::unique_ptr<CHttpSocket> SocketFor(const std::string& url, CHttpOptions options = {}) {
  return CHttpSocket::ForUrl(RequestUrl(url, kUtf8), options);
}

TEST(HttpSocket, GetSendsTheRequestAndReadsTheBody) {
  CLocalServer server([](const CRecordedRequest&) { return CLocalServer::Answer(200, "hello"); });
  auto socket = SocketFor(server.Url("/dir/page?a=1"));
  // The headers are set as X-B then X-A; the expected head lists them as X-A then X-B, after the
  // fixed headers.
  socket->SetHeaders({{"X-B", "2"}, {"X-A", "1"}});
  // In these tests a false return from Get or Post means the request started; true means it failed
  // at once.
  ASSERT_FALSE(socket->Get("/dir/page?a=1"));
  const CHttpOutcome out = RunRequest(*socket);
  ASSERT_FALSE(out.failed) << out.error;
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.body, "hello");
  ASSERT_EQ(server.Requests().size(), 1u);
  // The head is compared byte for byte. Host carries only the address, without the server's port.
  EXPECT_EQ(server.Requests()[0].head,
            "GET /dir/page?a=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: CHttpSocket/1.0 "
            "(Windows) Sorbeth Framework\r\nConnection: Keep-Alive\r\nCache-Control: "
            "no-cache\r\nX-A: 1\r\nX-B: 2");
}

TEST(HttpSocket, PostSendsItsBodyWithItsLength) {
  CLocalServer server([](const CRecordedRequest& r) { return CLocalServer::Answer(201, r.body); });
  auto socket = SocketFor(server.Url());
  // The body holds a NUL byte, so its length of 7 is given explicitly. The echoed body and the
  // Content-Length of 7 show it was sent whole, and the target "form" arrives as "/form".
  ASSERT_FALSE(socket->Post("form", std::string("a=1&b\0c", 7)));
  const CHttpOutcome out = RunRequest(*socket);
  ASSERT_FALSE(out.failed) << out.error;
  EXPECT_EQ(out.status, 201);
  EXPECT_EQ(out.body, std::string("a=1&b\0c", 7));
  EXPECT_EQ(server.Requests()[0].target, "/form");
  EXPECT_EQ(server.Requests()[0].headers.at("content-length"), "7");
}

TEST(HttpSocket, ChunkedBodyWrittenOneByteAtATimeArrivesWhole) {
  const std::string body = "The quick brown fox jumps over the lazy dog.";
  // The 44-byte body goes out as chunks of 10, 10, 10, 10 and 4 bytes (sizes "a", "a", "a", "a",
  // "4"). Each wire byte is its own piece with a 1 ms pause, so size lines and CRLFs are split
  // across reads.
  CLocalServer server([&body](const CRecordedRequest&) {
    std::string wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += 10) {
      const std::string piece = body.substr(at, 10);
      char size[8];
      std::snprintf(size, sizeof(size), "%zx", piece.size());
      wire += std::string(size) + "\r\n" + piece + "\r\n";
    }
    wire += "0\r\n\r\n";
    CScriptedReply reply;
    for (char c : wire) reply.pieces.emplace_back(1, c);
    reply.pauseMs = 1;
    return reply;
  });
  auto socket = SocketFor(server.Url());
  ASSERT_FALSE(socket->Get("/"));
  const CHttpOutcome out = RunRequest(*socket);
  ASSERT_FALSE(out.failed) << out.error;
  EXPECT_EQ(out.body, body);
}

TEST(HttpSocket, EmptyBodyCompletesTheResponse) {
  CLocalServer server([](const CRecordedRequest&) { return CLocalServer::Answer(200, ""); });
  auto socket = SocketFor(server.Url());
  ASSERT_FALSE(socket->Get("/"));
  const CHttpOutcome out = RunRequest(*socket);
  EXPECT_FALSE(out.failed);
  EXPECT_EQ(out.status, 200);
  // An empty 200 response completes without failure and leaves a body size of zero.
  EXPECT_EQ(socket->GetBodySize(), 0u);
}

TEST(HttpSocket, RedirectIsFollowedToAnotherServerWithoutCredentials) {
  CLocalServer target([](const CRecordedRequest& r) {
    return CLocalServer::Answer(200, "moved here " + r.target);
  });
  CLocalServer origin([&target](const CRecordedRequest&) {
    // The Location is an absolute URL on a second server, so the redirect crosses to another port.
    return CLocalServer::Answer(302, "", "Location: " + target.Url("/new?x=1") + "\r\n");
  });
  auto socket = SocketFor(origin.Url());
  socket->SetHeaders({{"Authorization", "Bearer secret"}, {"X-Kept", "yes"}});
  ASSERT_FALSE(socket->Get("/old"));
  const CHttpOutcome out = RunRequest(*socket);
  ASSERT_FALSE(out.failed) << out.error;
  EXPECT_EQ(out.body, "moved here /new?x=1");
  ASSERT_EQ(target.Requests().size(), 1u);
  // Crossing servers drops Authorization but keeps the other added headers.
  EXPECT_EQ(target.Requests()[0].headers.count("authorization"), 0u);
  EXPECT_EQ(target.Requests()[0].headers.at("x-kept"), "yes");
}

TEST(HttpSocket, RelativeRedirectStaysOnTheServer) {
  CLocalServer server([](const CRecordedRequest& r) {
    // "c?d" resolves against "/a/b" to "/a/c?d". The second request, at index 1, still carries
    // Authorization because the server is the same.
    if (r.target == "/a/b") return CLocalServer::Answer(301, "", "Location: c?d\r\n");
    return CLocalServer::Answer(200, r.target);
  });
  auto socket = SocketFor(server.Url());
  socket->SetHeaders({{"Authorization", "kept on the same server"}});
  ASSERT_FALSE(socket->Get("/a/b"));
  const CHttpOutcome out = RunRequest(*socket);
  EXPECT_EQ(out.body, "/a/c?d");
  EXPECT_EQ(server.Requests().at(1).headers.at("authorization"), "kept on the same server");
}

TEST(HttpSocket, RedirectLoopStops) {
  CLocalServer server([](const CRecordedRequest&) {
    return CLocalServer::Answer(302, "", "Location: /again\r\n");
  });
  CHttpOptions options;
  // The first request plus three followed redirects make four requests in all. The fourth redirect
  // answer ends the run with kTooManyRedirects.
  options.maxRedirects = 3;
  auto socket = SocketFor(server.Url(), options);
  ASSERT_FALSE(socket->Get("/"));
  const CHttpOutcome out = RunRequest(*socket);
  EXPECT_TRUE(out.failed);
  EXPECT_EQ(out.error, net_error::kTooManyRedirects);
  EXPECT_EQ(server.Requests().size(), 4u);
}

// A redirect answer to a POST is not followed. The 302 and its body are handed back, and only one
// request reaches the server.
TEST(HttpSocket, RedirectAnswerToAPostIsHandedBack) {
  CLocalServer server([](const CRecordedRequest&) {
    return CLocalServer::Answer(302, "see other", "Location: /elsewhere\r\n");
  });
  auto socket = SocketFor(server.Url());
  ASSERT_FALSE(socket->Post("/", "x"));
  const CHttpOutcome out = RunRequest(*socket);
  EXPECT_EQ(out.status, 302);
  EXPECT_EQ(out.body, "see other");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpSocket, ServersThatMisbehaveEndInAnError) {
  struct Case {
    const char* title;
    CScriptedReply reply;
    int error;
  };
  // The cases with true in the third field end in kTimeLimit, except huge headers. That one ends
  // in kHeaderLine once the header line passes its limit.
  const Case cases[] = {
      {"closes in the body",
       {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"}},
       net_error::kClosedEarly},
      {"closes at once", {{}}, net_error::kClosedEarly},
      {"never answers", {{}, 0, true}, net_error::kTimeLimit},
      {"stops in the middle",
       {{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"}, 0, true},
       net_error::kTimeLimit},
      {"huge headers",
       {{"HTTP/1.1 200 OK\r\nX: " + std::string(100000, 'a')}, 0, true},
       net_error::kHeaderLine},
  };
  for (const Case& c : cases) {
    CLocalServer server([&c](const CRecordedRequest&) { return c.reply; });
    CHttpOptions options;
    // The short time limit ends the stalled cases. The elapsed-time check below bounds every case
    // at ten seconds.
    options.timeLimit = 300;
    auto socket = SocketFor(server.Url(), options);
    ASSERT_FALSE(socket->Get("/"));
    const auto started = std::chrono::steady_clock::now();
    const CHttpOutcome out = RunRequest(*socket);
    EXPECT_TRUE(out.failed) << c.title;
    EXPECT_EQ(out.error, c.error) << c.title;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.title;
  }
}

TEST(HttpSocket, UnreachableServersFailToConnect) {
  // A port nobody listens on: the connect is refused.
  uint16_t port;
  {
    // The server lives only inside this block, so its port has no listener by the time the client
    // connects.
    CLocalServer closed([](const CRecordedRequest&) { return CScriptedReply{}; }, {}, {}, 0);
    port = closed.Port();
  }
  auto refused = SocketFor("http://127.0.0.1:" + std::to_string(port) + "/");
  // The refusal may show up at once from Get or later while the request runs. Both paths are
  // accepted, with either connect code.
  const bool failedAtOnce = refused->Get("/");
  const CHttpOutcome out =
      failedAtOnce ? CHttpOutcome{true, refused->GetErrorCode(), 0, {}} : RunRequest(*refused);
  EXPECT_TRUE(out.failed);
  EXPECT_TRUE(out.error == net_error::kConnect || out.error == net_error::kConnectAttempt)
      << out.error;
  // No host at all: the lookup fails without asking any resolver.
  auto nameless = std::make_unique<CHttpSocket>("", 80);
  // An empty host fails in Get itself with kLookup.
  nameless->SetNonBlocking(true);
  EXPECT_TRUE(nameless->Get("/"));
  EXPECT_EQ(nameless->GetErrorCode(), net_error::kLookup);
}

TEST(HttpSocket, LineBreaksCannotAddRequestLines) {
  CLocalServer server([](const CRecordedRequest&) { return CLocalServer::Answer(200, ""); });
  auto socket = SocketFor(server.Url());
  // A CR LF in a header value makes Get fail with kBadRequest. A target that carries CR LF is
  // refused as well.
  socket->SetHeaders({{"X-Name", "a\r\nX-Injected: 1"}});
  EXPECT_TRUE(socket->Get("/"));
  EXPECT_EQ(socket->GetErrorCode(), net_error::kBadRequest);
  auto target = SocketFor(server.Url());
  EXPECT_TRUE(target->Get("/ HTTP/1.1\r\nX-Injected: 1\r\n"));
}

TEST(HttpSocket, DownloadReplacesTheFileOnlyWhenComplete) {
  CTempDir dir;
  const std::string file = (dir / "data.bin").string();
  WriteFileBytes(file, "old");
  int answer = 0;
  // The lambda reads answer by reference, so each loop pass selects a complete body, a body cut
  // short, or a 404.
  CLocalServer server([&answer](const CRecordedRequest&) {
    switch (answer) {
      case 0:
        return CLocalServer::Answer(200, "new content");
      case 1:
        return CScriptedReply{{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\npartial"}};
      default:
        return CLocalServer::Answer(404, "not found page");
    }
  });
  for (answer = 0; answer < 3; ++answer) {
    WriteFileBytes(file, "old");
    auto socket = SocketFor(server.Url());
    socket->SetDownloadFile(file);
    ASSERT_FALSE(socket->Get("/"));
    const CHttpOutcome out = RunRequest(*socket);
    // Only the cut-short body fails. The 404 completes, but only a successful 200 replaces the
    // file, and no body is kept in memory while a download file is set.
    EXPECT_EQ(out.failed, answer == 1) << answer;
    EXPECT_EQ(out.body, "") << answer;
    EXPECT_EQ(ReadFileBytes(file), answer == 0 ? "new content" : "old") << answer;
    // In no case is a ".tmp" file left next to the target.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp")) << answer;
  }
}

class HttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A true return from MakeTestCertificates skips the test, with the message that the openssl
    // program is not available. Otherwise the authority and server files are in dir_.
    if (MakeTestCertificates(dir_.Path())) GTEST_SKIP() << "the openssl program is not available";
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  CTempDir dir_;
};

TEST_F(HttpsTest, RequestSucceedsOnlyWhenTheServersAuthorityIsTrusted) {
  CLocalServer server(
      [](const CRecordedRequest& r) { return CLocalServer::Answer(200, "secure " + r.target); },
      File("server.pem"), File("server.key"));
  ASSERT_EQ(server.Url().rfind("https://", 0), 0u);

  // The test authority is trusted only through caFile, so this request succeeds.
  CHttpOptions trusting;
  trusting.caFile = File("ca.pem");
  auto socket = SocketFor(server.Url("/x"), trusting);
  ASSERT_FALSE(socket->Get("/x"));
  const CHttpOutcome out = RunRequest(*socket);
  ASSERT_FALSE(out.failed) << out.error << " " << socket->GetErrorText();
  EXPECT_EQ(out.body, "secure /x");

  // The system's authorities do not know the test's.
  auto untrusting = SocketFor(server.Url("/x"));
  ASSERT_FALSE(untrusting->Get("/x"));
  const CHttpOutcome refused = RunRequest(*untrusting);
  EXPECT_TRUE(refused.failed);
  EXPECT_EQ(refused.error, net_error::kTlsHandshake);
  EXPECT_NE(untrusting->GetSystemError(), 0);
}

TEST_F(HttpsTest, CertificateForAnotherAddressIsRefused) {
  // Signed by the trusted authority, but for 127.0.0.9, not the address the request went to.
  CLocalServer server([](const CRecordedRequest&) { return CLocalServer::Answer(200, "x"); },
                      File("other.pem"), File("other.key"));
  CHttpOptions trusting;
  trusting.caFile = File("ca.pem");
  // The certificate is signed by the trusted authority, but its address does not match the
  // request's, so the handshake still fails.
  auto socket = SocketFor(server.Url(), trusting);
  ASSERT_FALSE(socket->Get("/"));
  const CHttpOutcome out = RunRequest(*socket);
  EXPECT_TRUE(out.failed);
  EXPECT_EQ(out.error, net_error::kTlsHandshake);
}

}  // namespace
}  // namespace sorbeth::test
