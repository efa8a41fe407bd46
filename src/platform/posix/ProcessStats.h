// What the process holds: resident memory and open file descriptors (for the headless runtime's
// -stats lines, which long runs use to show that memory stays flat and nothing leaks).
#pragma once

#include <cstdint>

namespace sorbeth {

// Resident memory in bytes, or -1 when it cannot be read.
int64_t ResidentMemoryBytes();
// Open file descriptors, or -1 when they cannot be listed.
int OpenDescriptorCount();

}  // namespace sorbeth
