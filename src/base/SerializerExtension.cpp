/*
 * Keeps the extension list in a function-local static, created on first use.
 * AddSerializerExtension fills the list, and FindSerializerExtension scans it in the order of
 * registration. CExtendedValue looks up its extension anew for every write and read.
 */
#include "base/SerializerExtension.h"

#include <typeinfo>
#include <vector>

namespace sorbeth {

namespace {

std::vector<std::shared_ptr<ISerializerExtension>>& Extensions() {
  static std::vector<std::shared_ptr<ISerializerExtension>> extensions;
  return extensions;
}

}  // namespace

void AddSerializerExtension(std::shared_ptr<ISerializerExtension> extension) {
  if (!extension) return;
  for (const auto& known : Extensions()) {
    // Duplicates are judged by the extension's dynamic class, so a second instance of an already
    // registered class is dropped.
    if (typeid(*known) == typeid(*extension)) return;
  }
  Extensions().push_back(std::move(extension));
}

const ISerializerExtension* FindSerializerExtension(const std::any& value) {
  for (const auto& extension : Extensions()) {
    // The first registered match wins.
    if (extension->Handles(value)) return extension.get();
  }
  return nullptr;
}

void CExtendedValue::Serialize(CRecordStream& out) const {
  if (const ISerializerExtension* extension = FindSerializerExtension(value)) {
    extension->Serialize(value, out);
  }
}

void CExtendedValue::Deserialize(CRecordStream& in) {
  if (const ISerializerExtension* extension = FindSerializerExtension(value)) {
    extension->Deserialize(value, in);
  }
}

}  // namespace sorbeth
