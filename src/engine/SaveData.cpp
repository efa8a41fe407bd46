#include "engine/SaveData.h"

#include <cstring>

#include "engine/Sorbeth.h"
#include "engine/TweenInfoSerializer.h"
#include "file/DiskFiles.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

constexpr char kMagic[3] = {'B', 'O', 'W'};
constexpr size_t kHeaderSize = 8;

int32_t ReadInt32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return static_cast<int32_t>(v);
}

}  // namespace

CSaveData::CSaveData(CSorbeth& engine, std::string folder)
    : engine_(engine), folder_(std::move(folder)) {
  AddSerializerExtension(std::make_shared<CTweenInfoSerializer>());
}

bool CSaveData::WriteFile(const std::string& name, CRecordStream& record, char kind) {
  record.Finish();
  std::string bytes(kMagic, sizeof(kMagic));
  bytes.push_back(kind);
  CBinaryStream version;
  version.WriteInt(kVersion);
  bytes.append(version.View());
  bytes.append(record.Bytes());
  return ReplaceFileContents(JoinDiskPath(folder_, name), bytes);
}

bool CSaveData::LoadFile(const std::string& name, char expectedKind) {
  std::string bytes;
  {
    FileStream file = OpenDiskFileForReading(JoinDiskPath(folder_, name));
    if (!file) return true;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) bytes.append(buffer, n);
  }
  return LoadBytes(bytes, expectedKind);
}

bool CSaveData::LoadBytes(std::string_view bytes, char expectedKind) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    return true;
  }
  const char kind = bytes[3];
  const int32_t version = ReadInt32(bytes, 4);
  if (version / 100 != 10) return true;
  if (expectedKind != 0 && kind != expectedKind) return true;

  version_ = version;
  CRecordStream record;
  record.Load(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
  switch (kind) {
    case kKindGlobal:
      ApplyGlobal(record);
      break;
    case kKindSystem:
      ApplySystem(record);
      break;
    case kKindGame:
      ApplyGame(record);
      break;
    default:
      // Other kinds carry nothing to apply; reading one still succeeds.
      break;
  }
  return false;
}

void CSaveData::ApplyGlobal(CRecordStream& record) {
  // Marks read before a cut in the data are added; nothing already marked is lost.
  CSorbeth::ReadMarks marks;
  record.Read(1, marks);
  for (auto& [file, indices] : marks) engine_.Marks()[file].merge(indices);
  std::map<std::string, std::string> variables;
  record.Read(2, variables);
  engine_.Variables().RestorePersistent(variables);
}

void CSaveData::ApplySystem(CRecordStream& record) {
  std::map<std::string, std::string> variables;
  record.Read(1, variables);
  engine_.Variables().RestorePersistent(variables);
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
