// One TCP connection to one host, polled from the frame loop: a queue of byte blocks to send,
// a connect that proceeds in the background, and reads of one chunk at a time. With TLS switched
// on, the same operations run through a verified TLS session (https:// addresses).
//
// Operations that can fail return true on failure; the error code (net/NetErrors.h) and the
// system's error number then tell why, and the connection is closed.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "net/NameLookup.h"

namespace sorbeth {

class CTlsSession;

class CClientSocket {
 public:
  using Clock = std::chrono::steady_clock;
  enum ConnectionState { kNotConnected = 0, kConnecting = 1, kConnected = 2 };

  CClientSocket(std::string host, uint16_t port);
  virtual ~CClientSocket();
  CClientSocket(const CClientSocket&) = delete;
  CClientSocket& operator=(const CClientSocket&) = delete;

  // Every user in the engine works non-blocking; blocking mode waits in 1 ms steps, bounded by
  // the deadline.
  void SetNonBlocking(bool nonBlocking);
  // Talks TLS from the next connection on; `caFile` as for CTlsSession (empty: the system's).
  void SetTls(bool tls, std::string caFile = {});
  bool IsTls() const { return tls_; }
  // After `deadline`, Flush and Receive fail with net_error::kTimeLimit.
  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }

  // Appends `bytes` to the send queue, then Flush.
  bool Send(std::string bytes);
  // Connects when needed and sends what the socket takes now.
  bool Flush();
  size_t PendingBytes() const;
  // Reads one chunk into `data` (empty when nothing arrived yet or the peer closed; the peer's
  // close leaves the socket not connected).
  bool Receive(std::string& data);
  bool IsConnected() const { return state_ == kConnected; }
  // Shuts the connection down and closes it; the next Flush connects again.
  void Close();

  int GetErrorCode() const { return error_; }
  long GetSystemError() const { return systemError_; }
  const std::string& GetHost() const { return host_; }
  uint16_t GetPort() const { return port_; }
  // A short description of the last failure, for the log (never holds request data).
  const std::string& GetErrorText() const { return errorText_; }

 protected:
  // Records a failure (with the system's errno unless `systemError` is given) and closes.
  bool Fail(int code, long systemError = -1);
  // Points the socket at another host for the next connection.
  void Retarget(std::string host, uint16_t port);
  bool PastDeadline() const { return deadline_ != Clock::time_point{} && Clock::now() > deadline_; }

 private:
  enum class Step { kReady, kWait, kFailed };
  Step Resolve();
  Step Connect();
  Step TestWritable();
  Step SendFront();
  // The step a TLS operation's result (a CTlsSession::Io) means; a failure is recorded as
  // `failure`.
  Step TlsStep(int io, int failure);
  void Pause() const;

  std::string host_;
  uint16_t port_;
  int error_ = 0;
  long systemError_ = 0;
  std::string errorText_;
  bool nonBlocking_ = false;
  bool tls_ = false;
  std::string caFile_;
  int fd_ = -1;
  int state_ = kNotConnected;
  CNameLookup lookup_;
  bool resolved_ = false;
  std::unique_ptr<CTlsSession> session_;
  std::deque<std::string> queue_;
  size_t sentOffset_ = 0;
  size_t receiveChunk_ = 4095;
  Clock::time_point deadline_{};
};

}  // namespace sorbeth
