/*
 * Serves the polled loopback server. Poll creates the listening socket on its first call, then on
 * each call closes the actors that ask for it, polls without waiting, accepts new connections into
 * actors_ keyed by their socket, and moves bytes between each socket and its actor's outgoing
 * buffer. Every socket is non-blocking, so a call never waits. A failure records the failing
 * step's error code together with errno.
 */
#include "net/ServerSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "net/NetErrors.h"

namespace sorbeth {

namespace {

constexpr int kBacklog = 128;

// The result is not checked: these options only tune the socket.
void SetOption(int socket, int level, int name) {
  int one = 1;
  setsockopt(socket, level, name, &one, sizeof(one));
}

}  // namespace

// Received bytes are queued to be sent back, and the connection stays open.
bool CActor::OnReceive(const char* data, size_t size) {
  outgoing_.append(data, size);
  return false;
}

CServerSocket::CServerSocket(CActorFactory& factory, uint16_t port)
    : factory_(factory), port_(port) {}

CServerSocket::~CServerSocket() {
  while (!actors_.empty()) CloseConnection(actors_.begin()->first);
  if (listener_ >= 0) close(listener_);
}

bool CServerSocket::Fail(int code) {
  error_ = code;
  systemError_ = errno;
  return true;
}

void CServerSocket::CloseConnection(int socket) {
  actors_.erase(socket);
  shutdown(socket, SHUT_RDWR);
  close(socket);
}

bool CServerSocket::Listen() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return Fail(net_error::kServerSocket);
  linger off{0, 0};
  setsockopt(listener_, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
  // SO_REUSEADDR lets a restarted server bind the port while old connections are still in
  // TIME_WAIT.
  SetOption(listener_, SOL_SOCKET, SO_REUSEADDR);
  SetOption(listener_, IPPROTO_TCP, TCP_NODELAY);
  // Only programs on this machine may talk to the debug server.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    // Fail runs before close so that errno still belongs to the failed bind.
    Fail(net_error::kServerBind);
    close(listener_);
    listener_ = -1;
    return true;
  }
  if (listen(listener_, kBacklog) != 0) {
    Fail(net_error::kServerListen);
    close(listener_);
    listener_ = -1;
    return true;
  }
  socklen_t length = sizeof(address);
  // Reading the bound address back gives the port the system chose when port_ was 0.
  if (getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ = ntohs(address.sin_port);
  }
  return false;
}

bool CServerSocket::Poll() {
  if (listener_ < 0 && Listen()) return true;

  for (auto it = actors_.begin(); it != actors_.end();) {
    const int socket = it->first;
    // The iterator moves on before CloseConnection erases the current entry, which would
    // invalidate it.
    ++it;
    if (actors_[socket]->WantsClose()) CloseConnection(socket);
  }
  std::vector<pollfd> entries;
  // At the limit the listener is left out, so new connections wait in the backlog until a
  // connection closes.
  if (actors_.size() + 1 < kMaxSockets) entries.push_back({listener_, POLLIN, 0});
  for (const auto& [socket, actor] : actors_) {
    entries.push_back(
        {socket, static_cast<short>(POLLIN | (actor->Outgoing().empty() ? 0 : POLLOUT)), 0});
  }
  const int ready = poll(entries.data(), entries.size(), 0);
  // An interrupted poll is not a failure; the next Poll tries again.
  if (ready < 0) return errno == EINTR ? false : Fail(net_error::kServerSelect);
  if (ready == 0) return false;

  for (const pollfd& entry : entries) {
    if (entry.fd == listener_) {
      if (!(entry.revents & POLLIN)) continue;
      sockaddr_in peer{};
      socklen_t length = sizeof(peer);
      const int socket = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (socket < 0) {
        // No pending connection, or one that the peer abandoned before accept, is skipped.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) continue;
        return Fail(net_error::kServerAccept);
      }
      SetOption(socket, IPPROTO_TCP, TCP_NODELAY);
      char text[INET_ADDRSTRLEN] = "";
      inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
      std::unique_ptr<CActor> actor = factory_.CreateActor(socket, text);
      if (actor) {
        actors_[socket] = std::move(actor);
      } else {
        // A factory that returns null refuses the connection.
        close(socket);
      }
      continue;
    }
    auto it = actors_.find(entry.fd);
    if (it == actors_.end()) continue;
    CActor& actor = *it->second;
    bool drop = (entry.revents & (POLLERR | POLLNVAL)) != 0;
    // POLLHUP also leads to a read, so that recv returning 0 detects the close.
    if (!drop && (entry.revents & (POLLIN | POLLHUP))) {
      char buffer[4096];
      const ssize_t got = recv(entry.fd, buffer, sizeof(buffer), 0);
      if (got > 0) {
        drop = actor.OnReceive(buffer, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        drop = true;
      }
    }
    if (!drop && (entry.revents & POLLOUT) && !actor.Outgoing().empty()) {
      std::string& outgoing = actor.Outgoing();
      // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; after a partial send the rest
      // waits for a later poll.
      const ssize_t sent = send(entry.fd, outgoing.data(), outgoing.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        outgoing.erase(0, static_cast<size_t>(sent));
      } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        drop = true;
      }
    }
    if (drop || actor.Outgoing().size() > kMaxOutgoing) CloseConnection(entry.fd);
  }
  return false;
}

}  // namespace sorbeth
