/*
 * Runs one TCP connection as a chain of steps that each answer ready, wait or failed: Resolve does
 * the name lookup, Connect opens the socket and starts the connect, TestWritable finishes the
 * connect and any TLS handshake, and SendFront writes the front block of the queue. Flush repeats
 * the chain until the queue is empty or, in non-blocking mode, until a step must wait. Every
 * failure goes through Fail, which closes the socket; the lookup result outlives Close and only
 * Retarget drops it.
 */
#include "net/ClientSocket.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "net/NetErrors.h"
#include "net/TlsSession.h"

namespace sorbeth {

namespace {

// A read that fills the whole buffer doubles the next one, up to this size.
constexpr size_t kLargestReceiveChunk = 1 << 20;

// EINPROGRESS is what a non-blocking connect reports while still under way, so it counts as a wait
// like EAGAIN.
bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == EINPROGRESS;
}

void ApplyNonBlocking(int fd, bool nonBlocking) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return;
  fcntl(fd, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

}  // namespace

CClientSocket::CClientSocket(std::string host, uint16_t port)
    : host_(std::move(host)), port_(port) {}

CClientSocket::~CClientSocket() {
  Close();
}

// Stored too, so that a socket Connect creates later gets the same mode.
void CClientSocket::SetNonBlocking(bool nonBlocking) {
  nonBlocking_ = nonBlocking;
  if (fd_ >= 0) ApplyNonBlocking(fd_, nonBlocking);
}

void CClientSocket::SetTls(bool tls, std::string caFile) {
  tls_ = tls;
  caFile_ = std::move(caFile);
}

void CClientSocket::Retarget(std::string host, uint16_t port) {
  Close();
  host_ = std::move(host);
  port_ = port;
  lookup_.Clear();
  resolved_ = false;
}

// errno is read before Close, whose shutdown and close could overwrite it; the result is always
// true so that callers can return it directly.
bool CClientSocket::Fail(int code, long systemError) {
  systemError_ = systemError < 0 ? errno : systemError;
  error_ = code;
  Close();
  return true;
}

void CClientSocket::Pause() const {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CClientSocket::Close() {
  session_.reset();
  if (fd_ >= 0) {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
  }
  fd_ = -1;
  state_ = kNotConnected;
}

// sentOffset_ counts only the bytes already sent of the front block: blocks of 10 and 5 bytes with
// 4 sent leave 11 pending.
size_t CClientSocket::PendingBytes() const {
  size_t total = 0;
  for (const std::string& block : queue_) total += block.size();
  return total - sentOffset_;
}

bool CClientSocket::Send(std::string bytes) {
  if (!bytes.empty()) queue_.push_back(std::move(bytes));
  return Flush();
}

CClientSocket::Step CClientSocket::Resolve() {
  // Once per connection: a lookup that hangs must not hold up every frame after it.
  if (resolved_) return Step::kReady;
  // The first Poll starts an idle lookup and the second reads where it stands; a failed lookup is
  // cleared so that the next Flush starts a fresh one.
  if (lookup_.Poll() == CNameLookup::Status::kIdle) lookup_.Start(host_);
  switch (lookup_.Poll()) {
    case CNameLookup::Status::kDone:
      resolved_ = true;
      return Step::kReady;
    case CNameLookup::Status::kFailed:
      lookup_.Clear();
      Fail(net_error::kLookup, 0);
      return Step::kFailed;
    default:
      return Step::kWait;
  }
}

CClientSocket::Step CClientSocket::Connect() {
  if (fd_ < 0) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      Fail(net_error::kSocket);
      return Step::kFailed;
    }
    ApplyNonBlocking(fd_, nonBlocking_);
    // With linger off, close returns at once; TCP_NODELAY sends small blocks without holding them
    // back to merge them.
    linger off{0, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  }
  if (state_ != kNotConnected) return Step::kReady;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr = lookup_.Address();
  // Either way the state becomes kConnecting; only TestWritable makes it kConnected.
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
      !WouldBlock(errno)) {
    Fail(net_error::kConnect);
    return Step::kFailed;
  }
  state_ = kConnecting;
  return nonBlocking_ ? Step::kWait : Step::kReady;
}

CClientSocket::Step CClientSocket::TestWritable() {
  pollfd entry{fd_, POLLOUT, 0};
  const int ready = poll(&entry, 1, 0);
  if (ready < 0 && errno != EINTR) {
    Fail(net_error::kSelect);
    return Step::kFailed;
  }
  if (state_ == kConnecting) {
    // A refused or unreachable connect shows here (on this system also when the socket reports
    // itself writable).
    int pending = 0;
    socklen_t length = sizeof(pending);
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &length);
    if (pending != 0 && !WouldBlock(pending)) {
      Fail(net_error::kConnectAttempt, pending);
      return Step::kFailed;
    }
  }
  if (ready <= 0 || !(entry.revents & POLLOUT)) return Step::kWait;
  if (state_ == kConnecting) {
    state_ = kConnected;
    if (tls_) {
      std::string reason;
      session_ = CTlsSession::Create(fd_, host_, caFile_, reason);
      if (!session_) {
        errorText_ = reason;
        Fail(net_error::kTlsSetup, 0);
        return Step::kFailed;
      }
    }
  }
  // The handshake advances one step per call, and no data is written until it is done.
  if (session_ && !session_->IsHandshakeDone()) {
    return TlsStep(static_cast<int>(session_->Handshake()), net_error::kTlsHandshake);
  }
  return Step::kReady;
}

CClientSocket::Step CClientSocket::TlsStep(int io, int failure) {
  switch (static_cast<CTlsSession::Io>(io)) {
    case CTlsSession::Io::kDone:
      return Step::kReady;
    case CTlsSession::Io::kWantIo:
      return Step::kWait;
    default:
      // The session's error details are read before Fail, because Fail's Close destroys the
      // session.
      errorText_ = session_->LastError();
      Fail(failure, session_->SystemError());
      return Step::kFailed;
  }
}

CClientSocket::Step CClientSocket::SendFront() {
  const std::string& front = queue_.front();
  size_t sent = 0;
  if (session_) {
    const Step step = TlsStep(static_cast<int>(session_->Write(front.data() + sentOffset_,
                                                               front.size() - sentOffset_, sent)),
                              net_error::kTlsTransfer);
    if (step != Step::kReady) return step;
  } else {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a signal.
    const ssize_t n =
        send(fd_, front.data() + sentOffset_, front.size() - sentOffset_, MSG_NOSIGNAL);
    if (n < 0) {
      if (WouldBlock(errno)) return Step::kWait;
      Fail(net_error::kSend);
      return Step::kFailed;
    }
    sent = static_cast<size_t>(n);
  }
  sentOffset_ += sent;
  // A partial write keeps the block: 60 of 100 bytes sent leaves sentOffset_ at 60, and the next
  // call sends the other 40.
  if (sentOffset_ == front.size()) {
    queue_.pop_front();
    sentOffset_ = 0;
  }
  return Step::kReady;
}

bool CClientSocket::Flush() {
  while (true) {
    // With no deadline set, PastDeadline is false, so a blocking Flush waits until a step is ready
    // or fails.
    if (PastDeadline()) return Fail(net_error::kTimeLimit, 0);
    Step step = Resolve();
    if (step == Step::kReady) step = Connect();
    while (step == Step::kReady && !queue_.empty()) {
      step = TestWritable();
      if (step == Step::kReady) step = SendFront();
    }
    if (step == Step::kFailed) return true;
    if (step == Step::kReady || nonBlocking_) return false;
    Pause();
  }
}

// A non-blocking read with nothing to read and the peer's close both return false with empty data;
// IsConnected tells them apart.
bool CClientSocket::Receive(std::string& data) {
  data.clear();
  while (true) {
    if (PastDeadline()) return Fail(net_error::kTimeLimit, 0);
    if (state_ != kConnected) return Fail(net_error::kNotConnected, 0);
    data.resize(receiveChunk_);
    size_t got = 0;
    bool closed = false;
    bool wouldBlock = false;
    if (session_) {
      switch (session_->Read(data.data(), data.size(), got)) {
        case CTlsSession::Io::kDone:
          break;
        case CTlsSession::Io::kWantIo:
          wouldBlock = true;
          break;
        case CTlsSession::Io::kClosed:
          closed = true;
          break;
        default:
          errorText_ = session_->LastError();
          data.clear();
          return Fail(net_error::kTlsTransfer, session_->SystemError());
      }
    } else {
      const ssize_t n = recv(fd_, data.data(), data.size(), 0);
      if (n < 0) {
        if (!WouldBlock(errno)) {
          data.clear();
          return Fail(net_error::kReceive);
        }
        wouldBlock = true;
      } else {
        got = static_cast<size_t>(n);
        closed = n == 0;
      }
    }
    if (closed) {
      data.clear();
      // The peer's close is not an error, so Close is used instead of Fail and the error code is
      // left as it was.
      Close();
      return false;
    }
    if (wouldBlock) {
      data.clear();
      if (nonBlocking_) {
        error_ = net_error::kNoData;
        systemError_ = 0;
        return false;
      }
      Pause();
      continue;
    }
    // A read that fills the buffer doubles the next one, from 4095 to 8190 to 16380; a shorter
    // read leaves the size as it is.
    if (got == receiveChunk_ && receiveChunk_ < kLargestReceiveChunk) receiveChunk_ *= 2;
    data.resize(got);
    return false;
  }
}

}  // namespace sorbeth
