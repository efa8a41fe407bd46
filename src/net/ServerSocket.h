// A small TCP server polled from the frame loop: it accepts connections on the loopback address
// and gives each one an actor that receives its bytes and queues bytes to send back. The debug
// server is its only user.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace sorbeth {

// One accepted connection's behaviour. The base actor echoes what it receives.
class CActor {
 public:
  virtual ~CActor() = default;
  // Bytes that arrived; returns true to close the connection.
  virtual bool OnReceive(const char* data, size_t size);
  // Asked before every poll; true closes the connection.
  virtual bool WantsClose() { return false; }
  // Bytes waiting to be sent; the server removes what the socket took.
  std::string& Outgoing() { return outgoing_; }

 protected:
  std::string outgoing_;
};

class CActorFactory {
 public:
  virtual ~CActorFactory() = default;
  // The actor of a new connection from `peer` (a dotted address).
  virtual std::unique_ptr<CActor> CreateActor(int socket, const std::string& peer) {
    (void)socket;
    (void)peer;
    return std::make_unique<CActor>();
  }
};

class CServerSocket {
 public:
  // Connections served at once, the listening socket included.
  static constexpr size_t kMaxSockets = 64;
  // An actor holding more unsent bytes than this has a peer that does not read: it is closed.
  static constexpr size_t kMaxOutgoing = 1 << 20;

  // `port` 0 lets the system choose one (see Port after the first Poll).
  CServerSocket(CActorFactory& factory, uint16_t port);
  ~CServerSocket();
  CServerSocket(const CServerSocket&) = delete;
  CServerSocket& operator=(const CServerSocket&) = delete;

  // Listens on first use, then accepts, receives and sends what is ready, without waiting. True
  // on failure (the error code tells which step failed).
  bool Poll();
  int GetErrorCode() const { return error_; }
  int GetSystemError() const { return systemError_; }
  uint16_t Port() const { return port_; }
  size_t ConnectionCount() const { return actors_.size(); }

 private:
  bool Listen();
  bool Fail(int code);
  void CloseConnection(int socket);

  CActorFactory& factory_;
  uint16_t port_;
  int listener_ = -1;
  int error_ = 0;
  int systemError_ = 0;
  std::map<int, std::unique_ptr<CActor>> actors_;
};

}  // namespace sorbeth
