// The debug link on POSIX shared memory (shm_open) and two named semaphores, which stand in for
// the two auto-reset events of the exchange: "<name>_server" tells the serving side that a
// message waits, "<name>_client" tells the connecting side that the reply is there. Named objects
// outlive a crashed program, so the serving side removes stale ones before it makes its own, and
// removes its own when it ends.
#pragma once

#include <semaphore.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/ProcessCommunication.h"

namespace sorbeth {

class CProcessCommunication : public IProcessCommunication {
 public:
  // Messages queued while a reply is awaited, in bytes at most; more are refused.
  static constexpr size_t kMaxQueuedBytes = 4 << 20;

  // With `maxSize` other than 0 this is the serving side and makes the channel with room for
  // messages of that size; with 0 it is the connecting side and opens the existing channel.
  CProcessCommunication(const std::string& name, size_t maxSize);
  ~CProcessCommunication() override;
  CProcessCommunication(const CProcessCommunication&) = delete;
  CProcessCommunication& operator=(const CProcessCommunication&) = delete;

  bool IsValid() const override { return valid_; }
  bool Send(const void* data, size_t size) override;
  bool Poll() override;
  size_t MaxMessageSize() const override { return capacity_; }
  bool IsBusy() const override { return awaitingReply_ || !queue_.empty(); }

 protected:
  // Serving side: a message arrived; the reply is what `message` holds afterwards (cut to the
  // block's size). The base class replies with the message unchanged.
  virtual void OnRequest(std::string& message) { (void)message; }
  // Connecting side: the reply to the last message. The base class ignores it.
  virtual void OnReply(std::string_view reply) { (void)reply; }

 private:
  bool Create();
  bool Open();
  void Write(std::string_view message);
  std::string Read() const;
  // The serving side was restarted (its objects are new) or has gone.
  bool IsStale() const;

  std::string name_;
  bool serving_;
  bool valid_ = false;
  size_t capacity_ = 0;
  size_t mappedSize_ = 0;
  unsigned char* block_ = nullptr;
  int memory_ = -1;
  ino_t memoryId_ = 0;
  sem_t* server_ = SEM_FAILED;
  sem_t* client_ = SEM_FAILED;
  bool awaitingReply_ = false;
  std::chrono::steady_clock::time_point lastCheck_{};
  std::deque<std::string> queue_;
  size_t queuedBytes_ = 0;
};

}  // namespace sorbeth
