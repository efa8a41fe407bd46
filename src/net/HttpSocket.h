// The HTTP/1.1 client: one request at a time on one connection (its owner drops it after the
// response). It builds GET and POST requests, follows redirects of a GET (a bounded number of
// them), and reads the response into memory or into a file. The whole request, redirects
// included, must end within its time limit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "file/DiskFiles.h"
#include "net/ClientSocket.h"
#include "net/HttpResponseParser.h"

namespace sorbeth {

class CUrl;

// `text` as a URL for a request: an address without a path after its host ("http://host" or
// "http://host?query") gets the path "/", which CUrl would otherwise read as no host at all.
CUrl RequestUrl(const std::string& text, int encoding);

struct CHttpOptions {
  CHttpLimits limits;
  // Milliseconds from Get or Post to the end of the response.
  uint32_t timeLimit = 30000;
  int maxRedirects = 10;
  // Trusted authorities for https:// (a file of PEM certificates); empty: the system's.
  std::string caFile;
};

class CHttpSocket : public CClientSocket {
 public:
  static constexpr const char* kUserAgent = "CHttpSocket/1.0 (Windows) Sorbeth Framework";

  // A port of 0 means 80.
  CHttpSocket(std::string host, uint16_t port);
  ~CHttpSocket() override;
  // A socket for the host and port of `url` (80, or 443 for https://, when it has none), with TLS
  // for https://, non-blocking, with `options`.
  static std::unique_ptr<CHttpSocket> ForUrl(const CUrl& url, const CHttpOptions& options);

  void SetOptions(const CHttpOptions& options);
  // Extra request headers, sent in ascending name order.
  void SetHeaders(std::map<std::string, std::string> headers) { headers_ = std::move(headers); }
  // The next body goes to this file (relative to the working directory) instead of memory. It
  // replaces the old file only when the whole body of a successful (2xx) answer has arrived.
  void SetDownloadFile(std::string name) { downloadName_ = std::move(name); }

  // Build and send a request for `target` ("/" is put in front when missing). True on failure.
  bool Get(const std::string& target);
  bool Post(const std::string& target, const std::string& body);
  // Advances the response; true on failure. On success `complete` tells whether the response has
  // ended; then `body` holds it (empty when it went to a file), and GetBodySize its size.
  bool ReadResponse(std::string& body, bool& complete);
  int GetStatusCode() const { return status_; }
  uint64_t GetBodySize() const { return bodySize_; }
  // Forgets the response; with `keep`, bytes already received for a next response stay.
  void Reset(bool keep);

 private:
  enum class Response { kFresh, kReading };
  bool Request(const std::string& method, const std::string& target, const std::string* body);
  bool HttpFail(int code);
  bool OnHeaders(bool& redirected);
  bool FollowRedirect(const std::string& location);
  bool Finish(std::string& body);

  CHttpOptions options_;
  std::map<std::string, std::string> headers_;
  std::string target_;
  bool post_ = false;
  int redirects_ = 0;
  Response response_ = Response::kFresh;
  CHttpResponseParser parser_;
  std::string received_;
  size_t receivedUsed_ = 0;
  bool headersSeen_ = false;
  int status_ = 0;
  uint64_t bodySize_ = 0;
  std::string body_;
  std::string downloadName_;
  std::unique_ptr<CReplacingFile> download_;
  bool keepBody_ = true;
};

}  // namespace sorbeth
