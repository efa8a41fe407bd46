// The record an archive index keeps for each entry: where its bytes lie in the archive file.
#pragma once

#include <cstdint>
#include <string>

#include "base/RecordStream.h"
#include "base/Serializable.h"

namespace sorbeth {

// Serialised as three fields under key 0, in this order: the name (length-prefixed), the offset and
// the size (32-bit integers). "pf2"/"pf3" indexes store one such record per entry; the other
// versions leave `name` empty.
class CPackFileHeader : public ISerializable {
 public:
  CPackFileHeader() = default;
  CPackFileHeader(std::string name, int32_t offset, int32_t size)
      : name(std::move(name)), offset(offset), size(size) {}

  void Serialize(CRecordStream& out) const override {
    out.Write(0, name);
    out.Write(0, offset);
    out.Write(0, size);
  }
  void Deserialize(CRecordStream& in) override {
    in.Read(0, name);
    in.Read(0, offset);
    in.Read(0, size);
  }

  bool operator==(const CPackFileHeader& other) const {
    return name == other.name && offset == other.offset && size == other.size;
  }

  std::string name;
  // Absolute position of the entry's first byte in the file that holds it.
  int32_t offset = 0;
  int32_t size = 0;
};

}  // namespace sorbeth
