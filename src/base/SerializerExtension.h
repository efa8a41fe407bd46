// Values a record cannot name by their type alone: a process-wide list of extensions, each of which
// writes and reads one kind of value held in a std::any, as a nested record. A value that no
// extension handles is written as an empty record (length 4, no keys), and reading one leaves the
// value as it was, so a record stays readable whatever the build knows how to store.
#pragma once

#include <any>
#include <memory>

#include "base/Serializable.h"

namespace sorbeth {

class ISerializerExtension {
 public:
  virtual ~ISerializerExtension() = default;
  // Whether the value `value` holds is of the kind this extension writes and reads.
  virtual bool Handles(const std::any& value) const = 0;
  virtual void Serialize(const std::any& value, CRecordStream& out) const = 0;
  // Reads into `value`, which holds a value of the extension's kind.
  virtual void Deserialize(std::any& value, CRecordStream& in) const = 0;
};

// Adds `extension` to the process-wide list, unless an extension of the same class is there.
void AddSerializerExtension(std::shared_ptr<ISerializerExtension> extension);
// The first extension that handles `value`, or null.
const ISerializerExtension* FindSerializerExtension(const std::any& value);

// A value written and read through the extensions.
class CExtendedValue : public ISerializable {
 public:
  CExtendedValue() = default;
  explicit CExtendedValue(std::any value) : value(std::move(value)) {}
  void Serialize(CRecordStream& out) const override;
  void Deserialize(CRecordStream& in) override;

  std::any value;
};

// A CExtendedValue that holds a T from the start, so that a list of them can be read back (a
// default element must already have the kind an extension reads).
template <class T>
class CExtended : public CExtendedValue {
 public:
  CExtended() : CExtendedValue(std::any(T{})) {}
  explicit CExtended(const T& v) : CExtendedValue(std::any(v)) {}
  const T& Get() const { return *std::any_cast<T>(&value); }
};

}  // namespace sorbeth
