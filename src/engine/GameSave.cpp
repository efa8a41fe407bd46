// Game saves (kind 'S'): the whole interpreter state in one record. The engine writes and reads its
// own keys here; every module writes and reads its keys in its Save and Load, and rebuilds the
// screen and the sounds in its Replay steps. A save holds no pixels and no sound data: loading
// boots the engine and replays the commands that built the pages, the layers and the sounds.
#include <algorithm>
#include <set>
#include <string_view>

#include "base/Log.h"
#include "base/RecordStream.h"
#include "base/SerializerExtension.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "file/DiskFiles.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

// The engine's keys of the game-state record (the modules own the others).
enum GameKey : int {
  kAutoModeAllowed = 1,
  kSkipAllowed = 2,
  kCursor = 3,
  kCallStack = 4,
  kAutosaveMode = 5,
  kRightClickAllowed = 6,
  kInRightClick = 7,
  kRightClickDepth = 8,
  kDebugMode = 9,
  kLayerRecords = 26,
  kVariables = 30,
  kDirectionHandler = 33,
  kOnEnterFrame = 34,
  kSyncSe = 35,
  kMacroFiles = 36,
  kOnClickWaitIn = 38,
  kDebugLevel = 39,
  kFirstEventHandler = 40,  // 40 to 49: automode in ... backlog out
  kOnClickWaitOut = 50,
  kRightClickFile = 51,
  kKeyHandlers = 56,
  kStopByClick = 57,
  kStopByStop = 58,
  kKeyConfiguration = 65,
};

constexpr int kSavedEventHandlers = 10;

// The tags that record themselves in the page, layer and sound records.
bool IsRecordedTag(const std::string& name) {
  static const std::set<std::string, std::less<>> kRecorded = {
      // pages
      "font", "/font", "fontinit", "ruby", "/ruby", "rt", "link", "/link", "scein", "sceout",
      "prohibit", "voice", "/voice",
      // layers
      "lyc", "lyprop", "lydrag", "lyedit", "anime", "lytween", "video", "setonclick",
      "setonrollover", "setonrollout", "setondragin", "setondrag", "setondragout", "delonclick",
      "delonrollover", "delonrollout", "delondragin", "delondrag", "delondragout",
      // music and effects
      "splay", "sfadein", "sxfade", "seplay", "sefadein"};
  return kRecorded.count(name) != 0;
}

// A state the state machine can leave. A damaged file may hold `Restoring`, a value that names no
// state or a timed wait with nothing to wait for, each of which would hold the game forever; the
// game runs on instead.
int32_t LeavableState(int32_t state, const CCaret& caret) {
  switch (state) {
    case Running:
    case ClickWait:
    case Transition:
    case Stopped:
    case Hidden:
    case Backlog:
    case VideoPlaying:
    case HttpWait:
    case Exit:
      return state;
    case TimedWait:
      return caret.HasWait() ? state : Running;
    default:
      return Running;
  }
}

// Layer ids of more parts than this are not from a game: the display tree walks an id part by part,
// and a crafted save must not get to make that walk as long as it likes.
constexpr size_t kMaxSavedLayerIdParts = 1024;

bool IsDeepLayerId(const std::string& id) {
  return static_cast<size_t>(std::count(id.begin(), id.end(), '.')) >= kMaxSavedLayerIdParts;
}

bool HasDeepLayerId(const CSaveData::Records& records) {
  for (const auto& [id, commands] : records) {
    if (IsDeepLayerId(id)) return true;
    for (const CScriptBlock& command : commands) {
      auto attribute = command.attributes.find("id");
      if (attribute != command.attributes.end() && IsDeepLayerId(attribute->second)) return true;
    }
  }
  return false;
}

// Decodes `key` into a scratch value of `like`'s type.
template <class T>
void CheckKey(CRecordStream& record, int key, const T& like) {
  (void)like;
  T scratch{};
  record.Read(key, scratch);
}

}  // namespace

bool CSaveData::CheckGame(CRecordStream& record) {
  CSorbeth& e = engine_;
  for (int key : {kAutoModeAllowed, kSkipAllowed, kRightClickAllowed, kInRightClick, kStopByClick,
                  kStopByStop}) {
    CheckKey(record, key, false);
  }
  for (int key : {kAutosaveMode, kRightClickDepth, kDebugMode, kDebugLevel}) {
    CheckKey(record, key, int32_t{});
  }
  for (int key : {kOnEnterFrame, kOnClickWaitIn, kOnClickWaitOut, kRightClickFile}) {
    CheckKey(record, key, std::string());
  }
  CheckKey(record, kCursor, e.Caret());
  CheckKey(record, kCallStack, e.CallStack());
  CheckKey(record, kDirectionHandler, CScriptBlock());
  for (int i = 0; i < kSavedEventHandlers; ++i) {
    CheckKey(record, kFirstEventHandler + i, CScriptBlock());
  }
  CheckKey(record, kSyncSe, e.AutoModeRules().syncSe);
  CheckKey(record, kMacroFiles, e.MacroFiles());
  CheckKey(record, kKeyHandlers, e.KeyHandlers());
  {
    Records layers;
    record.Read(kLayerRecords, layers);
    if (HasDeepLayerId(layers)) record.MarkDamaged();
  }
  {
    // Empty on writing (no extension handles it), but its length must still hold.
    CExtendedValue keyConfiguration;
    record.Read(kKeyConfiguration, keyConfiguration);
  }
  {
    CSorbethVariables variables;
    record.Read(kVariables, variables);
  }
  for (const auto& module : e.Modules()) module->Check(record);
  return record.Damaged();
}

std::string CSaveData::GameSaveBytes(bool includeBacklog) {
  CSorbeth& e = engine_;
  CRecordStream record;
  record.Write(kAutoModeAllowed, e.AutoModeAllowed());
  record.Write(kSkipAllowed, e.SkipAllowed());
  record.Write(kCursor, e.Caret());
  record.Write(kCallStack, e.CallStack());
  record.Write(kAutosaveMode, int32_t{e.AutosaveMode()});
  record.Write(kRightClickAllowed, e.RightClick().allowed);
  record.Write(kInRightClick, e.RightClick().inside);
  record.Write(kRightClickDepth, int32_t{e.RightClick().depth});
  record.Write(kDebugMode, int32_t{CLog::Instance().Mode()});
  record.Write(kLayerRecords, layerRecords_);
  record.Write(kVariables, e.Variables());
  record.Write(kDirectionHandler, e.EventHandler(kEventDirectionChange));
  record.Write(kOnEnterFrame, e.LuaHookNames().onEnterFrame);
  record.Write(kSyncSe, e.AutoModeRules().syncSe);
  record.Write(kMacroFiles, e.MacroFiles());
  record.Write(kOnClickWaitIn, e.LuaHookNames().onClickWaitIn);
  record.Write(kDebugLevel, int32_t{CLog::Instance().Level()});
  for (int i = 0; i < kSavedEventHandlers; ++i) {
    record.Write(kFirstEventHandler + i, e.EventHandler(static_cast<EngineEvent>(i)));
  }
  record.Write(kOnClickWaitOut, e.LuaHookNames().onClickWaitOut);
  record.Write(kRightClickFile, e.RightClick().file);
  record.Write(kKeyHandlers, e.KeyHandlers());
  record.Write(kStopByClick, e.AutoModeRules().stopByClick);
  record.Write(kStopByStop, e.AutoModeRules().stopByStop);
  // The key configuration goes through the serializer extensions, none of which handles it: the
  // field is an empty record, and a load keeps the player's key bindings.
  record.Write(kKeyConfiguration, CExtendedValue(std::any(&e.KeyConfig())));

  CGameSaveOptions options;
  options.includeBacklog = includeBacklog;
  for (const auto& module : e.Modules()) module->Save(record, options);

  return FileBytes(record, kKindGame);
}

bool CSaveData::SaveGame(const std::string& name, bool includeBacklog) {
  if (ReplaceFileContents(JoinDiskPath(folder_, name), GameSaveBytes(includeBacklog))) {
    Log(1, "%s: セーブデータを書き込めませんでした。", name);
    return true;
  }
  return false;
}

void CSaveData::ApplyGame(CRecordStream& record) {
  CSorbeth& e = engine_;
  // The persistent files are read again below: what changed in them since they were last written
  // is written first, or it would be lost.
  WritePersistent(false);
  // Everything starts over, the persistent files included; a key that is absent keeps the boot
  // value. A boot file that cannot be loaded is no reason to stop: the save names its own files.
  e.Boot();

  bool flag = false;
  if (!record.Read(kAutoModeAllowed, flag)) e.SetAutoModeAllowed(flag);
  if (!record.Read(kSkipAllowed, flag)) e.SetSkipAllowed(flag);
  record.Read(kCursor, e.Caret());
  e.Caret().state = LeavableState(e.Caret().state, e.Caret());
  e.Caret().previousState = LeavableState(e.Caret().previousState, e.Caret());
  record.Read(kCallStack, e.CallStack());
  int32_t number = 0;
  if (!record.Read(kAutosaveMode, number)) e.AutosaveMode() = number;
  record.Read(kRightClickAllowed, e.RightClick().allowed);
  record.Read(kInRightClick, e.RightClick().inside);
  if (!record.Read(kRightClickDepth, number)) e.RightClick().depth = number;
  if (!record.Read(kDebugMode, number)) CLog::Instance().SetMode(number);
  record.Read(kDirectionHandler, e.EventHandler(kEventDirectionChange));
  record.Read(kOnEnterFrame, e.LuaHookNames().onEnterFrame);
  record.Read(kSyncSe, e.AutoModeRules().syncSe);
  record.Read(kMacroFiles, e.MacroFiles());
  record.Read(kOnClickWaitIn, e.LuaHookNames().onClickWaitIn);
  if (!record.Read(kDebugLevel, number)) CLog::Instance().SetLevel(number);
  for (int i = 0; i < kSavedEventHandlers; ++i) {
    record.Read(kFirstEventHandler + i, e.EventHandler(static_cast<EngineEvent>(i)));
  }
  record.Read(kOnClickWaitOut, e.LuaHookNames().onClickWaitOut);
  record.Read(kRightClickFile, e.RightClick().file);
  record.Read(kKeyHandlers, e.KeyHandlers());
  record.Read(kStopByClick, e.AutoModeRules().stopByClick);
  record.Read(kStopByStop, e.AutoModeRules().stopByStop);

  for (const auto& module : e.Modules()) module->Load(record);
  record.Read(kLayerRecords, layerRecords_);

  // The persistent variables override those of the save.
  e.ReplaceVariables();
  record.Read(kVariables, e.Variables());
  LoadPersistent();
  e.SetSystemVariables();

  for (CCaret caret : e.CallStack()) {
    if (!caret.file.empty() && e.LoadScript(caret.file)) {
      Log(1, "%s: セーブデータのシナリオファイルが見つかりません。", caret.file);
    }
  }
  std::string file = e.Caret().file;
  if (e.LoadScript(file))
    Log(1, "%s: セーブデータのシナリオファイルが見つかりません。", file);
  else
    e.Caret().file = file;

  // While restoring, the replayed commands cannot change the state.
  const int savedPrevious = e.Caret().previousState;
  e.SetState(Restoring);
  for (const auto& module : e.Modules()) module->Replay(ReplayStep::kMessageLayers);
  ReplayLayerRecords();
  for (const auto& module : e.Modules()) module->Replay(ReplayStep::kGlyphs);
  for (const auto& module : e.Modules()) module->Replay(ReplayStep::kSounds);
  e.FinishRestoring();
  // Leaving `Restoring` returned to the saved state; the state before that one comes back too, so
  // that a saved special state can be left again.
  e.Caret().previousState = savedPrevious;
}

void CSaveData::Replay(const CScriptBlock& command) {
  if (command.kind == CScriptBlock::Text ||
      (command.kind == CScriptBlock::Tag && IsRecordedTag(command.name))) {
    engine_.Execute(command, true);
    return;
  }
  Log(1, "[%s] セーブデータの再生できないコマンドを無視しました。", command.name);
}

void CSaveData::ReplayLayerRecords() {
  // Every layer is created before any is changed: a `lyprop` recorded under an id that sorts
  // before the id of its `lyc` still finds its layer. The walk is over a copy, which no replayed
  // command can change.
  const Records records = layerRecords_;
  for (const auto& [id, commands] : records) {
    for (const CScriptBlock& command : commands) {
      if (command.kind == CScriptBlock::Tag && command.name == "lyc") Replay(command);
    }
  }
  for (const auto& [id, commands] : records) {
    for (const CScriptBlock& command : commands) {
      if (command.kind != CScriptBlock::Tag || command.name != "lyc") Replay(command);
    }
  }
}

}  // namespace sorbeth
