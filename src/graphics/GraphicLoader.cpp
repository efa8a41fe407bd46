/*
 * Implements the in-memory image stream, which reads from borrowed or owned bytes with clamped
 * reads and bounded seeks, and a helper that reads a whole stream into a string.
 */
#include "graphics/GraphicLoader.h"

#include <algorithm>
#include <cstring>

namespace sorbeth {

size_t CMemoryImageStream::Read(void* buffer, size_t count) {
  // Seek never moves past size_, so this subtraction cannot underflow.
  const size_t n = std::min(count, size_ - position_);
  if (n > 0) std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return n;
}

bool CMemoryImageStream::Seek(uint64_t position) {
  if (position > size_) return true;
  position_ = static_cast<size_t>(position);
  return false;
}

bool ReadWholeStream(IImageStream& stream, std::string& out, uint64_t maxSize) {
  out.clear();
  const uint64_t size = stream.GetSize();
  if (size > maxSize || stream.Seek(0)) return true;
  out.resize(static_cast<size_t>(size));
  return stream.Read(out.data(), out.size()) != out.size();
}

}  // namespace sorbeth
