#pragma once

namespace sorbeth {

class CRecordStream;

// An object that writes its fields into a tagged record and reads them back. Each class owns its
// key numbers; a reader tolerates missing and unknown fields (missing ones keep their values).
class ISerializable {
 public:
  virtual ~ISerializable() = default;
  virtual void Serialize(CRecordStream& out) const = 0;
  virtual void Deserialize(CRecordStream& in) = 0;
};

}  // namespace sorbeth
