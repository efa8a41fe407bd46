// A text effect record as save files hold it: a nested record whose keys the save format fixes.
// The backlog's page-turn lists and the message layers' effect sets of a game save are lists of
// these.
#pragma once

#include <vector>

#include "anim/TextTweenInfo.h"
#include "base/Serializable.h"

namespace sorbeth {

class CRecordStream;

class CTextTweenRecord : public ISerializable {
 public:
  // Keys of the nested record, one per field of CTextTweenInfo.
  static constexpr int kKeyAppearing = 1;
  static constexpr int kKeyType = 2;
  static constexpr int kKeyMsec = 3;
  static constexpr int kKeyDiff = 4;
  static constexpr int kKeyParam = 5;
  static constexpr int kKeyEase = 6;
  static constexpr int kKeyDelay = 7;
  static constexpr int kKeyEntire = 8;
  static constexpr int kKeyRandomDelay = 9;

  CTextTweenRecord() = default;
  explicit CTextTweenRecord(const CTextTweenInfo& effect) : info(effect) {}

  void Serialize(CRecordStream& out) const override;
  void Deserialize(CRecordStream& in) override;

  CTextTweenInfo info;
};

// A list of effect records under `key`: a count, then each record nested.
void WriteTextTweenList(CRecordStream& out, int key, const std::vector<CTextTweenInfo>& list);
// Reads the list under `key` into `list`; true, with `list` unchanged, when no record could be
// read. A list cut short keeps the records that are complete.
bool ReadTextTweenList(CRecordStream& in, int key, std::vector<CTextTweenInfo>& list);

}  // namespace sorbeth
