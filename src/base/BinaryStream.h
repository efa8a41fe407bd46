// A growable byte buffer with a current position: the carrier of every tagged record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorbeth {

class CBinaryStream {
 public:
  CBinaryStream() = default;
  CBinaryStream(const void* data, size_t size) { Load(data, size); }

  // Copies `size` bytes at the position, growing the buffer, and advances the position.
  void Write(const void* data, size_t size);
  // Copies `size` bytes from the position and advances it. When fewer bytes remain, nothing is
  // transferred, the position stays and the destination keeps its value; returns true then.
  bool Read(void* data, size_t size);

  void WriteInt(int32_t value);
  void WriteBool(bool value);
  // Little-endian helpers with the same failure rule as Read.
  bool ReadInt(int32_t& value);
  bool ReadBool(bool& value);

  void Clear();
  void Load(const void* data, size_t size);
  // Puts the bytes of `front` before this stream's bytes; the position moves with its byte.
  void InsertFront(const CBinaryStream& front);

  size_t Position() const { return position_; }
  // Moves the position; a position past the end is kept (reads from there fail).
  void SetPosition(size_t position) { position_ = position; }
  size_t Size() const { return bytes_.size(); }
  size_t Remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace sorbeth
