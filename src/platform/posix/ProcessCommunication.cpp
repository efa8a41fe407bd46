/*
 * Runs a request-and-reply exchange between two processes over one shared block: a 4-byte
 * little-endian length followed by the message. The side made with a size creates the block and
 * semaphores; the side made with 0 opens them. The connecting side's Send writes the block and
 * posts "_server". The serving side's Poll reads the message, passes it through OnRequest, writes
 * the reply over it and posts "_client". The connecting side's Poll hands that reply to OnReply
 * and then sends the next queued message. Nothing blocks, so Poll must be called repeatedly; bool
 * results are true on failure.
 */
#include "platform/posix/ProcessCommunication.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace sorbeth {

namespace {

// Size of the length prefix, which also sets the block's size: capacity plus 4.
constexpr size_t kLengthBytes = 4;
// While a reply is awaited, the link checks this often that its serving side still exists.
constexpr auto kStaleCheckInterval = std::chrono::seconds(1);

// For name "dbg" and "_map" the result is "/dbg_map"; POSIX names of shared objects start with a
// slash.
std::string ObjectName(const std::string& name, const char* suffix) {
  return "/" + name + suffix;
}

}  // namespace

std::unique_ptr<IProcessCommunication> OpenProcessCommunication(const std::string& name) {
  return std::make_unique<CProcessCommunication>(name, 0);
}

CProcessCommunication::CProcessCommunication(const std::string& name, size_t maxSize)
    : name_(name), serving_(maxSize != 0), capacity_(maxSize) {
  // Create and Open return true on failure, so a link that could not be set up is invalid from the
  // start.
  valid_ = !(serving_ ? Create() : Open());
}

CProcessCommunication::~CProcessCommunication() {
  if (block_) munmap(block_, mappedSize_);
  if (memory_ >= 0) close(memory_);
  if (server_ != SEM_FAILED) sem_close(server_);
  if (client_ != SEM_FAILED) sem_close(client_);
  // Only a serving side that set itself up removes the names. A connecting side leaves them to the
  // side that made them.
  if (serving_ && valid_) {
    shm_unlink(ObjectName(name_, "_map").c_str());
    sem_unlink(ObjectName(name_, "_server").c_str());
    sem_unlink(ObjectName(name_, "_client").c_str());
  }
}

bool CProcessCommunication::Create() {
  const std::string map = ObjectName(name_, "_map");
  const std::string server = ObjectName(name_, "_server");
  const std::string client = ObjectName(name_, "_client");
  // Objects left behind by a program that ended without removing them.
  shm_unlink(map.c_str());
  sem_unlink(server.c_str());
  sem_unlink(client.c_str());
  // O_EXCL, after the unlinks above, guarantees the block is newly made by this process; mode 0600
  // limits it to the owner.
  memory_ = shm_open(map.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (memory_ < 0) return true;
  // Capacity 65536 gives a 65540-byte block.
  mappedSize_ = kLengthBytes + capacity_;
  if (ftruncate(memory_, static_cast<off_t>(mappedSize_)) != 0) return true;
  void* block = mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_SHARED, memory_, 0);
  if (block == MAP_FAILED) return true;
  block_ = static_cast<unsigned char*>(block);
  // Both semaphores start at 0: no message and no reply waiting.
  server_ = sem_open(server.c_str(), O_CREAT | O_EXCL, 0600, 0);
  client_ = sem_open(client.c_str(), O_CREAT | O_EXCL, 0600, 0);
  return server_ == SEM_FAILED || client_ == SEM_FAILED;
}

bool CProcessCommunication::Open() {
  memory_ = shm_open(ObjectName(name_, "_map").c_str(), O_RDWR | O_CLOEXEC, 0);
  if (memory_ < 0) return true;
  struct stat info;
  // Only a console of this user may read the game's log: a block another user made is not ours.
  if (fstat(memory_, &info) != 0 || info.st_uid != geteuid() ||
      info.st_size <= static_cast<off_t>(kLengthBytes)) {
    return true;
  }
  // The inode identifies this very block, so IsStale can tell a re-created one under the same
  // name.
  memoryId_ = info.st_ino;
  mappedSize_ = static_cast<size_t>(info.st_size);
  // The connecting side passes 0, so its capacity comes from the block's size; the check above
  // keeps it at least 1.
  capacity_ = mappedSize_ - kLengthBytes;
  void* block = mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_SHARED, memory_, 0);
  if (block == MAP_FAILED) return true;
  block_ = static_cast<unsigned char*>(block);
  server_ = sem_open(ObjectName(name_, "_server").c_str(), 0);
  client_ = sem_open(ObjectName(name_, "_client").c_str(), 0);
  return server_ == SEM_FAILED || client_ == SEM_FAILED;
}

void CProcessCommunication::Write(std::string_view message) {
  // Stores the length least significant byte first: 300 becomes 0x2C 0x01 0 0. Callers keep the
  // message within capacity (Send refuses larger ones, Poll cuts the reply).
  const auto length = static_cast<uint32_t>(message.size());
  for (size_t i = 0; i < kLengthBytes; ++i)
    block_[i] = static_cast<unsigned char>(length >> (8 * i));
  std::memcpy(block_ + kLengthBytes, message.data(), message.size());
}

std::string CProcessCommunication::Read() const {
  uint32_t length = 0;
  for (size_t i = 0; i < kLengthBytes; ++i) length |= static_cast<uint32_t>(block_[i]) << (8 * i);
  // The other program wrote the length; it never makes us read past the block.
  if (length > capacity_) length = static_cast<uint32_t>(capacity_);
  return std::string(reinterpret_cast<const char*>(block_ + kLengthBytes), length);
}

bool CProcessCommunication::Send(const void* data, size_t size) {
  // Only the connecting side sends, and a message larger than the block is refused, not split.
  if (!valid_ || serving_ || size > capacity_) return true;
  std::string_view message(static_cast<const char*>(data), size);
  // The block holds one message at a time. While a reply is awaited or older messages wait, the
  // new one is copied into the queue so that the order of sending is kept.
  if (awaitingReply_ || !queue_.empty()) {
    // The limit is 4 << 20 = 4194304 queued bytes; the message that would pass it is refused
    // whole.
    if (queuedBytes_ + size > kMaxQueuedBytes) return true;
    queue_.emplace_back(message);
    queuedBytes_ += size;
    return false;
  }
  Write(message);
  awaitingReply_ = true;
  lastCheck_ = std::chrono::steady_clock::now();
  // The serving side sees this post in its next Poll.
  sem_post(server_);
  return false;
}

bool CProcessCommunication::IsStale() const {
  // Reopens the block by name. A missing name, or a block with another inode, means the serving
  // side has gone or was restarted.
  const int current = shm_open(ObjectName(name_, "_map").c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (current < 0) return true;
  struct stat info;
  const bool same = fstat(current, &info) == 0 && info.st_ino == memoryId_;
  close(current);
  return !same;
}

bool CProcessCommunication::Poll() {
  if (!valid_) return true;
  if (serving_) {
    // A nonzero sem_trywait means no message is waiting; the serving side returns at once.
    if (sem_trywait(server_) != 0) return false;
    std::string message = Read();
    OnRequest(message);
    // OnRequest may lengthen the message; the reply is cut so that it fits the block.
    if (message.size() > capacity_) message.resize(capacity_);
    Write(message);
    sem_post(client_);
    return false;
  }
  if (awaitingReply_) {
    // The reply has arrived, so the block is free for the next queued message below.
    if (sem_trywait(client_) == 0) {
      awaitingReply_ = false;
      OnReply(Read());
    } else {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastCheck_ >= kStaleCheckInterval) {
        lastCheck_ = now;
        // A console that went away never answers: the link ends, and its owner may open a new one.
        if (IsStale()) valid_ = false;
      }
      // While still waiting, queued messages stay queued. The result is true only once the link
      // was found stale.
      return !valid_;
    }
  }
  // At most one queued message is sent per Poll, and only when no reply is pending.
  if (!queue_.empty()) {
    std::string message = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= message.size();
    Write(message);
    awaitingReply_ = true;
    lastCheck_ = std::chrono::steady_clock::now();
    sem_post(server_);
  }
  return false;
}

}  // namespace sorbeth
