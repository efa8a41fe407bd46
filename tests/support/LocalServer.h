// A scripted HTTP server on 127.0.0.1 for the network tests: it runs on a thread of the test,
// serves a bounded number of connections, records each request and answers with the bytes a test
// gives (written whole or in pieces, closed early, or never answered). With certificate files it
// speaks TLS. Nothing but the loopback address is ever used.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sorbeth::test {

// Filled by ReadRequest. Method and target come from the first line of head. Each later line with
// a colon adds a header whose value starts two characters after the colon, and a repeated name
// keeps its last value.
struct CRecordedRequest {
  std::string method;
  std::string target;
  std::string head;                            // the request line and the headers, as sent
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

// Serve writes the pieces in order and sleeps pauseMs after each one, the last included. With hang
// set, it then holds the connection until the server is destroyed.
struct CScriptedReply {
  std::vector<std::string> pieces;  // written in order, each with its own send
  int pauseMs = 0;                  // between pieces
  bool hang = false;                // after the pieces, keep the connection open without a word
};

// Serves one request per connection on its own thread until maxConnections_ connections have been
// accepted or the object is destroyed; handler_ runs on that thread.
class CLocalServer {
 public:
  using Handler = std::function<CScriptedReply(const CRecordedRequest&)>;

  // `certificate` and `key` (PEM files) switch TLS on.
  explicit CLocalServer(Handler handler, std::string certificate = {}, std::string key = {},
                        int maxConnections = 32)
      : handler_(std::move(handler)), maxConnections_(maxConnections) {
    // The address's port is left at zero, so bind takes a free port from the system, and
    // getsockname reads it back.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener_, 16);
    socklen_t length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (!certificate.empty()) {
      context_ = SSL_CTX_new(TLS_server_method());
      SSL_CTX_use_certificate_chain_file(context_, certificate.c_str());
      SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM);
    }
    // The thread starts last, so listener_, port_ and context_ are set before Serve reads them.
    thread_ = std::thread([this] { Serve(); });
  }
  // Serve checks stop_ at least every 20 ms while idle; a connection in a pause, a blocking read
  // or a hang finishes its current step first.
  ~CLocalServer() {
    stop_ = true;
    thread_.join();
    // The listener is closed only after the join, so the thread never polls a closed descriptor.
    close(listener_);
    if (context_) SSL_CTX_free(context_);
  }
  CLocalServer(const CLocalServer&) = delete;
  CLocalServer& operator=(const CLocalServer&) = delete;

  uint16_t Port() const { return port_; }
  std::string Url(const std::string& path = "/") const {
    return std::string(context_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
           path;
  }
  // Returns a copy under the lock, because Serve appends from its own thread.
  std::vector<CRecordedRequest> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  // A whole response with a Content-Length.
  static CScriptedReply Answer(int status, const std::string& body,
                               const std::string& extraHeaders = "") {
    // The reason phrase is always "X", and extraHeaders must end each header with "\r\n".
    // Answer(200, "hi") gives one piece: "HTTP/1.1 200 X\r\nContent-Length: 2\r\n\r\nhi".
    return {{"HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body}};
  }

 private:
  // Reads a request (headers, then a body of Content-Length bytes) within a bounded time.
  bool ReadRequest(int fd, SSL* ssl, CRecordedRequest& request) {
    std::string data;
    // Plain reads poll in 20 ms steps, so stop_ and the 10 s deadline are checked often. A TLS
    // read blocks until the 2 s receive timeout set in Serve.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      // The request is complete once the head, its blank line (4 bytes) and the body have arrived.
      // For example, headEnd 40 with Content-Length 5 needs 49 bytes.
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted) break;
      char buffer[65536];
      int got;
      if (ssl) {
        got = SSL_read(ssl, buffer, sizeof(buffer));
        // A close, an error or the receive timeout ends the request as unread.
        if (got <= 0) return false;
      } else {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0) continue;
        got = static_cast<int>(recv(fd, buffer, sizeof(buffer), 0));
        if (got <= 0) return false;
      }
      data.append(buffer, static_cast<size_t>(got));
      // The head is parsed only once, when the blank line first appears.
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        request.head = data.substr(0, headEnd);
        size_t lineEnd = request.head.find("\r\n");
        const std::string line = request.head.substr(0, lineEnd);
        request.method = line.substr(0, line.find(' '));
        // The target lies between the first and last spaces: "GET /a HTTP/1.1" gives "/a".
        request.target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        while (lineEnd != std::string::npos) {
          const size_t next = request.head.find("\r\n", lineEnd + 2);
          const std::string header = request.head.substr(lineEnd + 2, next - lineEnd - 2);
          const size_t colon = header.find(':');
          std::string name = header.substr(0, colon);
          for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (colon != std::string::npos) request.headers[name] = header.substr(colon + 2);
          lineEnd = next;
        }
        // Without Content-Length no body is awaited, so body stays empty.
        if (request.headers.count("content-length")) {
          wanted = std::stoul(request.headers["content-length"]);
        }
      }
    }
    // If time runs out after the head, body keeps whatever part arrived.
    if (headEnd == std::string::npos) return false;
    request.body = data.substr(headEnd + 4, wanted);
    return true;
  }

  void Write(int fd, SSL* ssl, const std::string& bytes) {
    if (ssl) {
      SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
    } else {
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
      // end the test program.
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
  }

  void Serve() {
    // Every accepted connection counts, even one whose handshake or request fails. After the limit
    // the thread ends and later connections are never answered.
    for (int served = 0; !stop_ && served < maxConnections_;) {
      pollfd entry{listener_, POLLIN, 0};
      if (poll(&entry, 1, 20) <= 0) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      ++served;
      int one = 1;
      // Each piece leaves at once instead of being held back to merge with the next.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
      timeval timeout{2, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
      SSL* ssl = nullptr;
      if (context_) {
        ssl = SSL_new(context_);
        SSL_set_fd(ssl, fd);
        // Clearing OpenSSL's error queue keeps a failed handshake from showing up in later calls
        // on this thread.
        if (SSL_accept(ssl) != 1) {
          ERR_clear_error();
          SSL_free(ssl);
          close(fd);
          continue;
        }
      }
      CRecordedRequest request;
      if (ReadRequest(fd, ssl, request)) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.push_back(request);
        }
        const CScriptedReply reply = handler_(request);
        for (const std::string& piece : reply.pieces) {
          if (stop_) break;
          Write(fd, ssl, piece);
          if (reply.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
        }
        while (reply.hang && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
      }
      close(fd);
    }
  }

  Handler handler_;
  int maxConnections_;
  int listener_ = -1;
  uint16_t port_ = 0;
  SSL_CTX* context_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<CRecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace sorbeth::test
