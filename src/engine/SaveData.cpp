#include "engine/SaveData.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/Log.h"
#include "engine/Sorbeth.h"
#include "engine/TweenInfoSerializer.h"
#include "file/DiskFiles.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

constexpr char kMagic[3] = {'B', 'O', 'W'};
constexpr size_t kHeaderSize = 8;

// The record's checksum follows the record: a tag, the record's length and its CRC-32. Readers
// that do not know it find every field through the key table and never reach it; files written
// before it have none and are checked by decoding them whole.
constexpr char kChecksumTag[4] = {'C', 'R', 'C', '1'};
constexpr size_t kChecksumSize = 12;

int32_t ReadInt32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return static_cast<int32_t>(v);
}

uint32_t Crc32(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GB at a time; a record is far below that, but the loop costs nothing.
  while (!bytes.empty()) {
    const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
    bytes.remove_prefix(n);
  }
  return static_cast<uint32_t>(crc);
}

std::string ChecksumOf(std::string_view record) {
  CBinaryStream trailer;
  trailer.Write(kChecksumTag, sizeof(kChecksumTag));
  trailer.WriteInt(static_cast<int32_t>(record.size()));
  trailer.WriteInt(static_cast<int32_t>(Crc32(record)));
  return std::string(trailer.View());
}

enum class Checksum { kNone, kGood, kBad };

// Looks for the checksum at the end of `data` (everything after the header); on kGood, `record`
// is the data without it.
Checksum FindChecksum(std::string_view data, std::string_view& record) {
  record = data;
  if (data.size() < kChecksumSize) return Checksum::kNone;
  const size_t at = data.size() - kChecksumSize;
  if (std::memcmp(data.data() + at, kChecksumTag, sizeof(kChecksumTag)) != 0 ||
      static_cast<uint32_t>(ReadInt32(data, at + 4)) != at) {
    return Checksum::kNone;
  }
  if (static_cast<uint32_t>(ReadInt32(data, at + 8)) != Crc32(data.substr(0, at))) {
    return Checksum::kBad;
  }
  record = data.substr(0, at);
  return Checksum::kGood;
}

}  // namespace

CSaveData::CSaveData(CSorbeth& engine, std::string folder)
    : engine_(engine), folder_(std::move(folder)) {
  AddSerializerExtension(std::make_shared<CTweenInfoSerializer>());
}

std::string CSaveData::FileBytes(CRecordStream& record, char kind) {
  record.Finish();
  std::string bytes(kMagic, sizeof(kMagic));
  bytes.push_back(kind);
  CBinaryStream version;
  version.WriteInt(kVersion);
  bytes.append(version.View());
  bytes.append(record.Bytes());
  bytes.append(ChecksumOf(record.Bytes()));
  return bytes;
}

bool CSaveData::WriteFile(const std::string& name, CRecordStream& record, char kind) {
  return ReplaceFileContents(JoinDiskPath(folder_, name), FileBytes(record, kind));
}

bool CSaveData::LoadFile(const std::string& name, char expectedKind) {
  std::string bytes;
  {
    FileStream file = OpenDiskFileForReading(JoinDiskPath(folder_, name));
    if (!file) {
    refusal_ = "the file cannot be opened";
    return true;
  }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) bytes.append(buffer, n);
  }
  return LoadBytes(bytes, expectedKind);
}

bool CSaveData::LoadBytes(std::string_view bytes, char expectedKind) {
  refusal_.clear();
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    refusal_ = "not a save file";
    return true;
  }
  const char kind = bytes[3];
  const int32_t version = ReadInt32(bytes, 4);
  if (version / 100 != 10) {
    refusal_ = "unsupported version";
    return true;
  }
  if (expectedKind != 0 && kind != expectedKind) {
    refusal_ = "a save file of another kind";
    return true;
  }

  // The whole file is read and checked before anything changes: a file that does not decode
  // whole is refused, and the game goes on as it stood.
  std::string_view data;
  if (FindChecksum(bytes.substr(kHeaderSize), data) == Checksum::kBad) {
    refusal_ = "damaged: the checksum does not match";
    return true;
  }
  CRecordStream record;
  record.Load(data.data(), data.size());
  bool damaged = record.Damaged();
  switch (kind) {
    case kKindGlobal:
      damaged = damaged || ApplyGlobal(record);
      break;
    case kKindSystem:
      damaged = damaged || ApplySystem(record);
      break;
    case kKindGame:
      damaged = damaged || CheckGame(record);
      if (!damaged) ApplyGame(record);
      break;
    default:
      // Other kinds carry nothing to apply; reading one still succeeds.
      break;
  }
  if (damaged) {
    refusal_ = "damaged: cut short, or data that does not decode whole or is beyond the limits";
    return true;
  }
  version_ = version;
  return false;
}

bool CSaveData::ApplyGlobal(CRecordStream& record) {
  // Marks read before a cut in the data are added; nothing already marked is lost.
  CSorbeth::ReadMarks marks;
  record.Read(1, marks);
  std::map<std::string, std::string> variables;
  record.Read(2, variables);
  if (record.Damaged()) return true;
  for (auto& [file, indices] : marks) engine_.Marks()[file].merge(indices);
  engine_.Variables().RestorePersistent(variables);
  return false;
}

bool CSaveData::ApplySystem(CRecordStream& record) {
  std::map<std::string, std::string> variables;
  record.Read(1, variables);
  if (record.Damaged()) return true;
  engine_.Variables().RestorePersistent(variables);
  return false;
}

void CSaveData::WritePersistent(bool force) {
  CSorbethVariables& variables = engine_.Variables();
  if (variables.TakeGlobalChanged() || force) {
    CRecordStream record;
    record.Write(1, engine_.Marks());
    record.Write(2, variables.CollectPersistent(CSorbethVariables::kGlobalPrefix));
    WriteFile(kGlobalFile, record, kKindGlobal);
  }
  if (variables.TakeSystemChanged()) {
    CRecordStream record;
    record.Write(1, variables.CollectPersistent(CSorbethVariables::kSystemPrefix));
    WriteFile(kSystemFile, record, kKindSystem);
  }
}

void CSaveData::LoadPersistent() {
  LoadFile(kGlobalFile, kKindGlobal);
  LoadFile(kSystemFile, kKindSystem);
}

void CSaveData::ClearReplayRecords() {
  pageRecords_.clear();
  layerRecords_.clear();
}

}  // namespace sorbeth
