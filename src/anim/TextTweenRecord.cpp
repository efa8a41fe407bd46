/*
 * Converts text effect records to and from their save-file form: each CTextTweenInfo is wrapped in
 * a CTextTweenRecord, whose fields are written and read under fixed keys.
 */
#include "anim/TextTweenRecord.h"

#include "base/RecordStream.h"

namespace sorbeth {

// The fields are written in the order the record declares them.
void CTextTweenRecord::Serialize(CRecordStream& out) const {
  out.Write(kKeyParam, int32_t{info.param});
  out.Write(kKeyEntire, info.entire);
  out.Write(kKeyDiff, int32_t{info.diff});
  out.Write(kKeyMsec, int32_t{info.msec});
  out.Write(kKeyDelay, int32_t{info.delay});
  out.Write(kKeyEase, int32_t{info.ease});
  out.Write(kKeyRandomDelay, info.randomDelay);
  out.Write(kKeyType, int32_t{info.type});
  out.Write(kKeyAppearing, info.appearing);
}

void CTextTweenRecord::Deserialize(CRecordStream& in) {
  in.Read(kKeyParam, info.param);
  in.Read(kKeyEntire, info.entire);
  in.Read(kKeyDiff, info.diff);
  in.Read(kKeyMsec, info.msec);
  in.Read(kKeyDelay, info.delay);
  in.Read(kKeyEase, info.ease);
  in.Read(kKeyRandomDelay, info.randomDelay);
  in.Read(kKeyType, info.type);
  in.Read(kKeyAppearing, info.appearing);
}

void WriteTextTweenList(CRecordStream& out, int key, const std::vector<CTextTweenInfo>& list) {
  // Each effect is copied into a record wrapper, the type the stream writes as a nested record.
  std::vector<CTextTweenRecord> records(list.begin(), list.end());
  out.Write(key, records);
}

bool ReadTextTweenList(CRecordStream& in, int key, std::vector<CTextTweenInfo>& list) {
  std::vector<CTextTweenRecord> records;
  // Returns true, leaving `list` as it was, only when the read succeeds with no records; any other
  // result replaces `list` with the records that were read and returns false.
  if (in.Read(key, records) && records.empty()) return true;
  list.clear();
  list.reserve(records.size());
  for (const CTextTweenRecord& record : records) list.push_back(record.info);
  return false;
}

}  // namespace sorbeth
