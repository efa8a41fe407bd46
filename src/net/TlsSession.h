// The TLS side of a client connection (https:// addresses), on OpenSSL's libssl. The peer's
// certificate must chain to a trusted authority and name the host the request went to; anything
// else ends the handshake with a failure. Non-blocking: every call does what it can at once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace sorbeth {

class CTlsSession {
 public:
  enum class Io {
    kDone,    // finished (for Read: `done` bytes arrived)
    kWantIo,  // the socket is not ready yet; call again later
    kClosed,  // the peer closed the TLS session (Read only)
    kFailed,  // the session failed; see SystemError
  };

  // A session for the connected (or connecting) socket `fd` that expects `host` in the peer's
  // certificate. `caFile` names a file of trusted authorities; empty means the system's. Null on
  // failure, with the reason in `error`.
  static std::unique_ptr<CTlsSession> Create(int fd, const std::string& host,
                                             const std::string& caFile, std::string& error);
  ~CTlsSession();
  CTlsSession(const CTlsSession&) = delete;
  CTlsSession& operator=(const CTlsSession&) = delete;

  bool IsHandshakeDone() const { return handshakeDone_; }
  Io Handshake();
  Io Write(const void* data, size_t size, size_t& done);
  Io Read(void* data, size_t size, size_t& done);
  // After kFailed: the certificate verification result when verification failed, otherwise
  // OpenSSL's error code.
  long SystemError() const { return systemError_; }
  // A readable reason for the last failure (for the log).
  const std::string& LastError() const { return lastError_; }

 private:
  struct CState;
  explicit CTlsSession(std::unique_ptr<CState> state);
  Io Fail(int result);

  std::unique_ptr<CState> state_;
  bool handshakeDone_ = false;
  long systemError_ = 0;
  std::string lastError_;
};

}  // namespace sorbeth
