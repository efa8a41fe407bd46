/*
 * Builds GET and POST requests and reads each response by passing the bytes from the non-blocking
 * socket through CHttpResponseParser. ReadResponse is called again and again: it feeds the bytes
 * it has received, stops once at the headers to follow a redirect or to open the download file,
 * and at the end hands over the body or commits the file. Bytes that arrive after the end of one
 * response stay buffered for the next through Reset(true). Errors go through HttpFail, which
 * records the code on the socket and clears all response state, so the request and response
 * methods answer true on failure.
 */
#include "net/HttpSocket.h"

#include <algorithm>

#include "file/FileName.h"
#include "net/NetErrors.h"

namespace sorbeth {

namespace {

constexpr uint16_t kHttpPort = 80;
constexpr uint16_t kHttpsPort = 443;
constexpr const char* kHttps = "https://";
// Bytes read by one ReadResponse at most, so that a fast download cannot hold up a frame.
constexpr size_t kReadBudget = 1 << 20;

// Headers that carry the user's credentials; they never follow a redirect to another server.
bool IsCredential(const std::string& name) {
  // Only ASCII letters are lowered, so "Cookie" and "COOKIE" both match, while the map keeps the
  // name as the caller gave it.
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie";
}

bool HasLineBreak(const std::string& text) {
  // The explicit length of 3 puts the NUL into the set; the literal alone would end before it.
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool IsHttps(const std::string& scheme) {
  // Only an eight-character scheme can equal kHttps, so anything else is rejected before the copy.
  if (scheme.size() != 8) return false;
  std::string lower = scheme;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower == kHttps;
}

}  // namespace

CUrl RequestUrl(const std::string& text, int encoding) {
  const size_t scheme = text.find("://");
  if (scheme == std::string::npos) return CUrl(text, encoding);
  const size_t hostStart = scheme + 3;
  if (text.find('/', hostStart) != std::string::npos) return CUrl(text, encoding);
  std::string fixed = text;
  const size_t query = fixed.find('?', hostStart);
  fixed.insert(query == std::string::npos ? fixed.size() : query, "/");
  return CUrl(fixed, encoding);
}

CHttpSocket::CHttpSocket(std::string host, uint16_t port)
    : CClientSocket(std::move(host), port == 0 ? kHttpPort : port) {
  // A true result makes the parser fail with a write error; while keepBody_ is false the bytes are
  // still counted by the parser but dropped here.
  parser_.SetBodySink([this](std::string_view bytes) {
    if (!keepBody_) return false;
    if (download_) return download_->Write(bytes);
    body_.append(bytes);
    return false;
  });
}

CHttpSocket::~CHttpSocket() = default;

std::unique_ptr<CHttpSocket> CHttpSocket::ForUrl(const CUrl& url, const CHttpOptions& options) {
  const bool tls = IsHttps(url.GetScheme());
  const int port = url.GetPort();
  const uint16_t chosen =
      port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : (tls ? kHttpsPort : kHttpPort);
  auto socket = std::make_unique<CHttpSocket>(url.GetHost(), chosen);
  socket->SetNonBlocking(true);
  socket->SetOptions(options);
  socket->SetTls(tls, options.caFile);
  return socket;
}

void CHttpSocket::SetOptions(const CHttpOptions& options) {
  options_ = options;
  parser_.SetLimits(options.limits);
}

bool CHttpSocket::HttpFail(int code) {
  Fail(code, 0);
  // Reset(false) also drops buffered bytes, so the next ReadResponse starts from nothing.
  Reset(false);
  return true;
}

bool CHttpSocket::Get(const std::string& target) {
  // These are cleared here and not in Request, so redirects_ keeps counting across the Requests
  // made by FollowRedirect, and one deadline covers the redirects too.
  redirects_ = 0;
  status_ = 0;
  bodySize_ = 0;
  SetDeadline(Clock::now() + std::chrono::milliseconds(options_.timeLimit));
  return Request("GET", target, nullptr);
}

bool CHttpSocket::Post(const std::string& target, const std::string& body) {
  redirects_ = 0;
  status_ = 0;
  bodySize_ = 0;
  SetDeadline(Clock::now() + std::chrono::milliseconds(options_.timeLimit));
  return Request("POST", target, &body);
}

bool CHttpSocket::Request(const std::string& method, const std::string& target,
                          const std::string* body) {
  // A line break from a variable would let the text end the request line or a header early and
  // add lines of its own.
  bool broken = HasLineBreak(target) || HasLineBreak(GetHost());
  for (const auto& [name, value] : headers_) broken = broken || HasLineBreak(name + value);
  if (broken) return HttpFail(net_error::kBadRequest);

  // "" becomes "/", and "a?b" becomes "/a?b".
  target_ = !target.empty() && target[0] == '/' ? target : "/" + target;
  // OnHeaders follows no redirect for a POST.
  post_ = body != nullptr;
  response_ = Response::kFresh;
  std::string request = method + " " + target_ + " HTTP/1.1\r\nHost: " + GetHost() +
                        "\r\nUser-Agent: " + kUserAgent +
                        "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\n";
  // Only a POST sends a length, "Content-Length: 0" for an empty body.
  if (body) request += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  for (const auto& [name, value] : headers_) request += name + ": " + value + "\r\n";
  request += "\r\n";
  if (body) request += *body;
  return Send(std::move(request));
}

void CHttpSocket::Reset(bool keep) {
  parser_.Reset();
  download_.reset();  // an unfinished download leaves no file, and the old one untouched
  body_.clear();
  headersSeen_ = false;
  keepBody_ = true;
  // With keep, the bytes after the end of the response stay, because they may already belong to
  // the next one.
  if (!keep) {
    received_.clear();
    receivedUsed_ = 0;
    response_ = Response::kFresh;
  }
}

bool CHttpSocket::ReadResponse(std::string& body, bool& complete) {
  body.clear();
  complete = false;
  if (response_ == Response::kFresh) {
    Reset(false);
    response_ = Response::kReading;
  }
  size_t budget = kReadBudget;
  while (true) {
    // The socket is read only once the previous chunk has been fully used.
    if (receivedUsed_ >= received_.size()) {
      // The budget counts the bytes received in this call; at 0 the call returns unfinished, and
      // the next call gets a full budget.
      if (budget == 0) return false;
      std::string chunk;
      if (Receive(chunk)) {
        Reset(false);
        return true;
      }
      // No bytes while connected means nothing has arrived yet; no bytes after the close means the
      // end of input.
      if (chunk.empty()) {
        if (IsConnected()) return false;
        parser_.FinishInput();
        if (parser_.Failed()) return HttpFail(parser_.ErrorCode());
      } else {
        budget -= std::min(budget, chunk.size());
        received_ = std::move(chunk);
        receivedUsed_ = 0;
      }
    }
    // Feed stops right after the headers, so the check below sets keepBody_ and download_ before
    // any body byte reaches the sink.
    receivedUsed_ += parser_.Feed(std::string_view(received_).substr(receivedUsed_));
    if (parser_.Failed()) return HttpFail(parser_.ErrorCode());
    if (parser_.HeadersDone() && !headersSeen_) {
      headersSeen_ = true;
      bool redirected = false;
      if (OnHeaders(redirected)) return true;
      // The new request has been sent and the state reset, so this call ends unfinished.
      if (redirected) return false;
    }
    if (parser_.IsComplete()) {
      if (Finish(body)) return true;
      complete = true;
      return false;
    }
  }
}

bool CHttpSocket::OnHeaders(bool& redirected) {
  const int status = parser_.StatusCode();
  const std::string location = parser_.Header("location");
  if (!post_ && !location.empty() &&
      (status == 301 || status == 302 || status == 303 || status == 307)) {
    redirected = true;
    return FollowRedirect(location);
  }
  if (downloadName_.empty()) return false;
  // Only the body of a successful answer replaces the file; an error page is not the file.
  keepBody_ = status >= 200 && status < 300;
  if (!keepBody_) return false;
  download_ = std::make_unique<CReplacingFile>(downloadName_);
  if (download_->Open()) {
    const bool chunked = !parser_.Header("transfer-encoding").empty();
    return HttpFail(chunked ? net_error::kChunkOpen : net_error::kFixedOpen);
  }
  return false;
}

bool CHttpSocket::FollowRedirect(const std::string& location) {
  // With maxRedirects of 10, the eleventh redirect since Get fails.
  if (++redirects_ > options_.maxRedirects) return HttpFail(net_error::kTooManyRedirects);
  std::string host = GetHost();
  uint16_t port = GetPort();
  bool tls = IsTls();
  std::string target;
  // "//host/x" takes the scheme of the current connection.
  const std::string absolute = location.compare(0, 2, "//") == 0
                                   ? std::string(tls ? "https:" : "http:") + location
                                   : location;
  if (absolute.find("://") != std::string::npos) {
    const CUrl url = RequestUrl(absolute, kUtf8);
    tls = IsHttps(url.GetScheme());
    host = url.GetHost();
    const int given = url.GetPort();
    if (given < 0 || given > 65535) return HttpFail(net_error::kConnect);
    port = given != 0 ? static_cast<uint16_t>(given) : (tls ? kHttpsPort : kHttpPort);
    target = url.GetRequestTarget();
  } else if (location[0] == '/') {
    target = location;
  } else {
    // Relative to the folder of the current target.
    const std::string path = target_.substr(0, target_.find('?'));
    // For target_ "/a/b?x" and location "c": path "/a/b", giving "/a/c".
    target = path.substr(0, path.rfind('/') + 1) + location;
  }
  if (host != GetHost() || port != GetPort() || tls != IsTls()) {
    // Removing them from headers_ also keeps them out of every later request of this socket.
    std::erase_if(headers_, [](const auto& header) { return IsCredential(header.first); });
  }
  // The leftover bytes belong to the old connection; the TLS setting must be in place before
  // Request sends.
  Reset(false);
  Retarget(host, port);
  SetTls(tls, options_.caFile);
  return Request("GET", target, nullptr);
}

bool CHttpSocket::Finish(std::string& body) {
  // Copied here because Reset clears the parser.
  status_ = parser_.StatusCode();
  bodySize_ = parser_.BodySize();
  if (!downloadName_.empty()) {
    // Commit answers true on failure; download_ is null after a non-2xx status, so nothing is
    // committed then.
    if (download_ && download_->Commit()) {
      download_.reset();
      return HttpFail(net_error::kNoDownloadFile);
    }
    download_.reset();
  } else {
    body = std::move(body_);
  }
  // Keeps the bytes received after this response for the next one.
  Reset(true);
  return false;
}

}  // namespace sorbeth
