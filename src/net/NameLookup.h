// Host name lookup that never blocks a frame. A dotted IPv4 address is taken as it is; any other
// name is resolved in the background by the C library (getaddrinfo_a) and polled. Only IPv4 is
// used, as by every socket of the engine.
#pragma once

#include <netinet/in.h>

#include <memory>
#include <string>

namespace sorbeth {

class CNameLookup {
 public:
  enum class Status { kIdle, kPending, kDone, kFailed };

  CNameLookup();
  ~CNameLookup();
  CNameLookup(const CNameLookup&) = delete;
  CNameLookup& operator=(const CNameLookup&) = delete;

  // Starts looking `host` up (a lookup in progress is abandoned). An empty host fails.
  void Start(const std::string& host);
  // Advances the lookup without waiting.
  Status Poll();
  // The first IPv4 address found (network byte order); valid once Poll answered kDone.
  const in_addr& Address() const { return address_; }
  // Forgets the lookup; the next Start begins a new one.
  void Clear();

  // One background request (opaque).
  struct CRequest;

 private:
  Status status_ = Status::kIdle;
  in_addr address_{};
  std::unique_ptr<CRequest> request_;
};

}  // namespace sorbeth
