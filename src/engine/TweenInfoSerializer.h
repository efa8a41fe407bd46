// The serializer extension of text effect records: the effect sets of the message layers go into
// game saves through it, as the nested record of CTextTweenRecord.
#pragma once

#include "base/SerializerExtension.h"
#include "engine/SaveData.h"

namespace sorbeth {

class CSaveData::CTweenInfoSerializer : public ISerializerExtension {
 public:
  bool Handles(const std::any& value) const override;
  void Serialize(const std::any& value, CRecordStream& out) const override;
  void Deserialize(std::any& value, CRecordStream& in) const override;
};

}  // namespace sorbeth
