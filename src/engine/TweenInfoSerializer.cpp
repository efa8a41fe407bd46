/*
 * Lets game saves carry CTextTweenInfo values held in std::any: Handles picks them by exact type,
 * and Serialize and Deserialize go through a CTextTweenRecord built on the info, leaving values of
 * other types untouched.
 */
#include "engine/TweenInfoSerializer.h"

#include "anim/TextTweenRecord.h"

namespace sorbeth {

bool CSaveData::CTweenInfoSerializer::Handles(const std::any& value) const {
  return value.type() == typeid(CTextTweenInfo);
}

void CSaveData::CTweenInfoSerializer::Serialize(const std::any& value, CRecordStream& out) const {
  if (const CTextTweenInfo* info = std::any_cast<CTextTweenInfo>(&value)) {
    CTextTweenRecord(*info).Serialize(out);
  }
}

void CSaveData::CTweenInfoSerializer::Deserialize(std::any& value, CRecordStream& in) const {
  CTextTweenInfo* info = std::any_cast<CTextTweenInfo>(&value);
  if (!info) return;
  CTextTweenRecord record(*info);
  record.Deserialize(in);
  *info = record.info;
}

}  // namespace sorbeth
