// Save files in the save directory: the container ("BOW", a kind byte, the format version, one
// tagged record), the persistent files saveg.dat (read marks and "g." variables) and system.dat
// ("s." variables), the game saves (the whole interpreter state, engine/GameSave.cpp), and the
// records that let a loaded save rebuild its pages and layers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/RecordStream.h"
#include "script/ScriptBlock.h"

namespace sorbeth {

class CSorbeth;

class CSaveData {
 public:
  static constexpr char kKindGlobal = 'G';
  static constexpr char kKindSystem = 'X';
  static constexpr char kKindGame = 'S';
  static constexpr int32_t kVersion = 1000;
  static constexpr const char* kGlobalFile = "saveg.dat";
  static constexpr const char* kSystemFile = "system.dat";
  static constexpr const char* kAutosaveFile = "autosave.dat";

  using Records = std::map<std::string, std::vector<CScriptBlock>>;

  // Save files are read from and written to `folder`. Registers the serializer extension of the
  // text effect records (once per process).
  CSaveData(CSorbeth& engine, std::string folder);

  // Writes `record` (finished here) as the save file `name` of `kind` in the save directory. The
  // old file is replaced only by a complete new one. Returns true on failure (nothing is logged).
  bool WriteFile(const std::string& name, CRecordStream& record, char kind);
  // The bytes of that file: the header, the record (finished here) and the record's checksum.
  static std::string FileBytes(CRecordStream& record, char kind);
  // Reads the save file `name` from the save directory (never from an archive) and applies it by
  // its kind. With `expectedKind` set, a file of another kind is rejected. Returns true, without
  // changing any state, when the file is missing, shorter than its header, not a save file, of an
  // unsupported version or of the wrong kind, or damaged: its checksum does not match, or its
  // record does not decode whole (the whole record is checked before anything is applied).
  bool LoadFile(const std::string& name, char expectedKind = 0);
  // Applies the bytes of a save file as LoadFile does.
  bool LoadBytes(std::string_view bytes, char expectedKind = 0);
  // Why the last LoadFile or LoadBytes refused its file (empty after a load).
  const std::string& Refusal() const { return refusal_; }

  // saveg.dat when forced or when a "g." variable changed; system.dat when an "s." variable did.
  void WritePersistent(bool force);
  // Reads saveg.dat, then system.dat (boot).
  void LoadPersistent();

  // Writes the game save `name` (kind 'S'): the engine's state and every module's. True on
  // failure, which is logged in one line; the running game is not touched either way.
  bool SaveGame(const std::string& name, bool includeBacklog);
  // The bytes SaveGame writes.
  std::string GameSaveBytes(bool includeBacklog);

  int32_t Version() const { return version_; }

  // Executes a command of the replay records with `replaying` set, if it is text or a tag that
  // records itself; anything else a save file holds (a jump, a file operation, a native call...)
  // is logged and skipped, since save files come from outside the game.
  void Replay(const CScriptBlock& command);

  // Replay records of the current pages and layers.
  void AppendPageRecord(const std::string& layer, const CScriptBlock& command) {
    pageRecords_[layer].push_back(command);
  }
  Records& PageRecords() { return pageRecords_; }
  Records& LayerRecords() { return layerRecords_; }
  void ClearReplayRecords();

 private:
  class CTweenInfoSerializer;

  // Each returns true, having changed nothing, when the record does not decode whole.
  bool ApplyGlobal(CRecordStream& record);
  bool ApplySystem(CRecordStream& record);
  // Decodes every field of a game save into scratch values, the engine's and each module's;
  // true when one of them does not decode whole (engine/GameSave.cpp).
  bool CheckGame(CRecordStream& record);
  // The game state of a game save, restored in its order (engine/GameSave.cpp).
  void ApplyGame(CRecordStream& record);
  // The layer records, in two passes: every `lyc` first, then every other command.
  void ReplayLayerRecords();

  CSorbeth& engine_;
  std::string folder_;
  int32_t version_ = 0;
  std::string refusal_;
  Records pageRecords_;
  Records layerRecords_;
};

}  // namespace sorbeth
