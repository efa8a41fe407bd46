/*
 * A growable byte buffer with one cursor shared by reads and writes; reads return true on failure,
 * integers are stored as four little-endian bytes and bools as one byte.
 */
#include "base/BinaryStream.h"

#include <cstring>

namespace sorbeth {

void CBinaryStream::Write(const void* data, size_t size) {
  if (size == 0) return;
  // Writing in the middle overwrites bytes, and the buffer grows only past its end.
  if (position_ + size > bytes_.size()) bytes_.resize(position_ + size);
  std::memcpy(bytes_.data() + position_, data, size);
  position_ += size;
}

bool CBinaryStream::Read(void* data, size_t size) {
  // With too few bytes left, the read fails and neither the cursor nor the destination changes.
  if (size > Remaining()) return true;
  if (size == 0) return false;
  std::memcpy(data, bytes_.data() + position_, size);
  position_ += size;
  return false;
}

void CBinaryStream::WriteInt(int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                  static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  Write(b, 4);
}

void CBinaryStream::WriteBool(bool value) {
  uint8_t b = value ? 1 : 0;
  Write(&b, 1);
}

bool CBinaryStream::ReadInt(int32_t& value) {
  uint8_t b[4];
  if (Read(b, 4)) return true;
  // Example: the bytes 01 02 00 00 read as 513.
  value =
      static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  return false;
}

bool CBinaryStream::ReadBool(bool& value) {
  uint8_t b;
  if (Read(&b, 1)) return true;
  // Any nonzero byte reads as true.
  value = b != 0;
  return false;
}

void CBinaryStream::Clear() {
  bytes_.clear();
  position_ = 0;
}

void CBinaryStream::Load(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes_.assign(p, p + size);
  position_ = 0;
}

void CBinaryStream::InsertFront(const CBinaryStream& front) {
  bytes_.insert(bytes_.begin(), front.bytes_.begin(), front.bytes_.end());
  // The cursor moves by the inserted size, so it still points at the same byte as before.
  position_ += front.bytes_.size();
}

}  // namespace sorbeth
