#include "engine/TweenInfoSerializer.h"

#include "anim/TextTweenInfo.h"
#include "base/RecordStream.h"

namespace sorbeth {

bool CSaveData::CTweenInfoSerializer::Handles(const std::any& value) const {
  return value.type() == typeid(CTextTweenInfo);
}

void CSaveData::CTweenInfoSerializer::Serialize(const std::any& value, CRecordStream& out) const {
  const CTextTweenInfo* info = std::any_cast<CTextTweenInfo>(&value);
  if (!info) return;
  out.Write(kParam, int32_t{info->param});
  out.Write(kEntire, info->entire);
  out.Write(kDiff, int32_t{info->diff});
  out.Write(kMsec, int32_t{info->msec});
  out.Write(kDelay, int32_t{info->delay});
  out.Write(kEase, int32_t{info->ease});
  out.Write(kRandomDelay, info->randomDelay);
  out.Write(kType, int32_t{info->type});
  out.Write(kAppearing, info->appearing);
}

void CSaveData::CTweenInfoSerializer::Deserialize(std::any& value, CRecordStream& in) const {
  CTextTweenInfo* info = std::any_cast<CTextTweenInfo>(&value);
  if (!info) return;
  in.Read(kParam, info->param);
  in.Read(kEntire, info->entire);
  in.Read(kDiff, info->diff);
  in.Read(kMsec, info->msec);
  in.Read(kDelay, info->delay);
  in.Read(kEase, info->ease);
  in.Read(kRandomDelay, info->randomDelay);
  in.Read(kType, info->type);
  in.Read(kAppearing, info->appearing);
}

}  // namespace sorbeth
