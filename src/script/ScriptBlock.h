// One scenario command as the parser produces it and the engine executes it: a text line, a
// label, a tag or a parser error, with the line it came from and, for tags, the attributes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "base/Serializable.h"

namespace sorbeth {

class CScriptBlock : public ISerializable {
 public:
  // The numbers are stored in save files.
  enum Kind : int32_t {
    Text = 0,
    Label = 1,
    Tag = 2,
    Error = 3,
  };
  // Attribute name to value; names are unique and kept in byte order.
  using Attributes = std::map<std::string, std::string>;

  // Record keys of the serialised form.
  static constexpr int kKeyKind = 1;
  static constexpr int kKeyLine = 2;
  static constexpr int kKeyName = 3;
  static constexpr int kKeyAttributes = 4;

  CScriptBlock() = default;
  CScriptBlock(Kind kind, int32_t line, std::string name, Attributes attributes = {})
      : kind(kind), line(line), name(std::move(name)), attributes(std::move(attributes)) {}

  bool Has(const std::string& attribute) const { return attributes.count(attribute) != 0; }
  // The value of `attribute`, or the empty string when the command does not carry it.
  const std::string& Get(const std::string& attribute) const;

  void Serialize(CRecordStream& out) const override;
  void Deserialize(CRecordStream& in) override;

  bool operator==(const CScriptBlock& other) const {
    return kind == other.kind && line == other.line && name == other.name &&
           attributes == other.attributes;
  }

  Kind kind = Tag;
  int32_t line = 0;
  // Tag name, label name, the text itself, or the error message.
  std::string name;
  Attributes attributes;
};

}  // namespace sorbeth
