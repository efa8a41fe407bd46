#include "script/ScriptBlock.h"

#include "base/RecordStream.h"

namespace sorbeth {

const std::string& CScriptBlock::Get(const std::string& attribute) const {
  static const std::string empty;
  auto it = attributes.find(attribute);
  return it == attributes.end() ? empty : it->second;
}

void CScriptBlock::Serialize(CRecordStream& out) const {
  out.Write(kKeyKind, static_cast<int32_t>(kind));
  out.Write(kKeyLine, line);
  out.Write(kKeyName, name);
  out.Write(kKeyAttributes, attributes);
}

void CScriptBlock::Deserialize(CRecordStream& in) {
  // A kind outside the four known ones is kept as it is: executing it does nothing.
  int32_t storedKind = kind;
  in.Read(kKeyKind, storedKind);
  kind = static_cast<Kind>(storedKind);
  in.Read(kKeyLine, line);
  in.Read(kKeyName, name);
  in.Read(kKeyAttributes, attributes);
}

}  // namespace sorbeth
