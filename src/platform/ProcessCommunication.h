// The debug link: a one-message-at-a-time exchange with another process (a debugging console)
// over a named block of shared memory. The connecting side (the engine) sends a message and waits
// for the serving side's reply before it sends the next; messages sent meanwhile are queued. The
// block holds a 4-byte little-endian length, then that many bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace sorbeth {

class IProcessCommunication {
 public:
  virtual ~IProcessCommunication() = default;
  // All named objects of the channel were found (or made).
  virtual bool IsValid() const = 0;
  // Connecting side: sends `size` bytes, or queues them while a reply is awaited. True on failure
  // (not valid, the serving side, a message larger than the block, or a full queue).
  virtual bool Send(const void* data, size_t size) = 0;
  // Advances the exchange without waiting; true when the link is not valid.
  virtual bool Poll() = 0;
  // The largest message the block can carry.
  virtual size_t MaxMessageSize() const = 0;
  // Messages still wait to go, or a reply is awaited.
  virtual bool IsBusy() const = 0;
};

// The connecting side of the channel `name`; not valid when no serving side has made it.
std::unique_ptr<IProcessCommunication> OpenProcessCommunication(const std::string& name);

}  // namespace sorbeth
