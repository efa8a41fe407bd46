#include "engine/Sorbeth.h"

#include <ctime>

#include "app/Configuration.h"
#include "app/DynamicVariables.h"
#include "app/Ini.h"
#include "app/Log.h"
#include "engine/EngineTags.h"
#include "engine/NullServices.h"
#include "file/GameFile.h"
#include "save/SaveData.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

template <class T, class Null>
T* OrOwned(T* given, std::unique_ptr<T>& owned) {
  if (given) return given;
  owned = std::make_unique<Null>();
  return owned.get();
}

constexpr const char* kCopyright =
    "Sorbeth scenario engine\n"
    "Copyright (c) the Sorbeth developers.\n"
    "This program uses libpng, libjpeg-turbo, zlib, FreeType, libogg, libvorbis, Lua, SDL2,\n"
    "OpenAL Soft and FFmpeg under their own licences.";

constexpr const char* kBuildDate = "Sun Jun  3 10:30:29 2012";

}  // namespace

CSorbeth::CSorbeth(const CEngineServices& services)
    : services_(services), keyConfig_(nullptr), random_(static_cast<uint32_t>(std::time(nullptr))) {
  services_.host = OrOwned<IEngineHost, CNullHost>(services.host, ownedHost_);
  services_.keys = OrOwned<IKeyStates, CNullKeyStates>(services.keys, ownedKeys_);
  services_.screen = OrOwned<IScreen, CNullScreen>(services.screen, ownedScreen_);
  services_.messageLayers =
      OrOwned<IMessageLayers, CNullMessageLayers>(services.messageLayers, ownedMessageLayers_);
  services_.backlog = OrOwned<IBacklogView, CNullBacklogView>(services.backlog, ownedBacklog_);
  services_.video = OrOwned<IVideoPlayback, CNullVideoPlayback>(services.video, ownedVideo_);
  services_.http = OrOwned<IHttpJobState, CNullHttpJobState>(services.http, ownedHttp_);
  services_.lua = OrOwned<ILuaHooks, CNullLuaHooks>(services.lua, ownedLua_);
  services_.sound = OrOwned<ISoundControl, CNullSoundControl>(services.sound, ownedSound_);

  keyConfig_.SetInput(services_.keys);
  variables_ = std::make_unique<CSorbethVariables>();
  saveData_ = std::make_unique<CSaveData>(*this);
  scripts_.SetReader(ReadGameFile);
  scripts_.SetTagConfigLoader([](const std::string& bytes, TextEncoding encoding) -> TagConfig {
    auto ini = std::make_shared<CIni>();
    ini->Parse(bytes, encoding);
    return [ini](const std::string& section, const std::string& key) {
      return ini->ReadString(section, key, "");
    };
  });
  CLog::Instance().SetCallDepth([this] { return static_cast<int>(callStack_.size()); });

  RegisterTags();
  keyConfig_.BindDefaults();
}

CSorbeth::~CSorbeth() {
  if (settings_.transitionTween) StopTween(settings_.transitionTween);
  CLog::Instance().SetCallDepth(nullptr);
}

void CSorbeth::RegisterTags() {
  RegisterPendingTags(*this);
  RegisterControlFlowTags(*this);
  RegisterWaitTags(*this);
  RegisterHandlerTags(*this);
  RegisterSystemTags(*this);
  RegisterFileTags(*this);
  RegisterVarTag(*this);
  Screen().RegisterTags(*this);
}

bool CSorbeth::Boot() {
  const CDynamicVariables& config = CDynamicVariables::Instance();
  std::string bootFile = config.GetString("ini.Boot");
  encoding_ = CharsetEncoding(config.GetString("ini.Charset"));
  variables_->SetEncoding(encoding_);
  scripts_.SetEncoding(encoding_);
  CLog::Instance().SetEncoding(encoding_);

  MessageLayers().RemoveClickGlyph();
  SetAutoModeAllowed(false);
  skipAllowed_ = true;

  settings_.autoModeIndicator.clear();
  macroFiles_ = {"macro.iet"};

  caret_ = CCaret(bootFile);
  callStack_.clear();
  deferredCommands_.clear();

  settings_.rclickRequested = settings_.hideRequested = settings_.backlogRequested = false;
  settings_.rclickFile = "rclick.iet";
  settings_.inRclick = false;
  settings_.rclickDepth = 0;
  settings_.autosaveMode = 0;

  CLog::Instance().SetMode(config.GetInt("ini.DebugMode"));
  CLog::Instance().SetLevel(config.GetInt("ini.DebugLevel"));

  settings_.stopAutoModeByClick = true;
  settings_.stopAutoModeByStop = true;
  settings_.autoModeSyncSe.clear();
  settings_.currentMessageLayer.clear();

  settings_.hideAllowed = false;
  settings_.backlogAllowed = false;
  settings_.backlogLayer = "backlog";

  if (settings_.transitionTween) StopTween(settings_.transitionTween);
  settings_.transitionTween = 0;
  settings_.transitionCuttable = true;
  keyHandlers_.clear();
  eventHandlers_.fill(CScriptBlock());

  services_.sound->Reset();
  settings_.onEnterFrame.clear();
  settings_.onClickWaitIn.clear();
  settings_.onClickWaitOut.clear();

  Screen().ResetLayers();
  MessageLayers().Reset();

  for (const char* name : {"s.bgmvol", "s.sevol", "s.voicevol", "s.automodewait"}) {
    variables_->SetInt(name, 1000);
  }
  saveData_->LoadPersistent();

  SetSystemVariables();
  settings_.previousScreenDirection = settings_.screenDirection;
  saveData_->ClearReplayRecords();

  if (scripts_.LoadScript(bootFile)) return true;
  caret_.file = bootFile;
  return false;
}

void CSorbeth::SetSystemVariables() {
  const CDynamicVariables& config = CDynamicVariables::Instance();
  CSorbethVariables& v = *variables_;
  v.SetInt("s.opengles2capable", 0);
  v.SetString("s.engineversion", kEngineVersion);
  v.SetInt("s.minimumsupportversion", 1103);
  v.SetInt("s.savedataversion", 1000);
  v.SetString("s.datapath", config.GetString("GameDataPath"));
  v.SetString("s.savepath", config.GetString("SaveDataPath"));
  v.SetString("s.copyright", kCopyright);
  v.SetInt("s.status.automode", 0);
  v.SetInt("s.status.commandskip", 0);
  v.SetInt("s.status.controlskip", 0);
  v.SetString("s.builddate", kBuildDate);
}

void CSorbeth::WritePersistent(bool force) {
  saveData_->WritePersistent(force);
}

bool CSorbeth::Execute(CScriptBlock command, bool replaying) {
  if (command.name.empty()) return true;

  // Attributes beginning with "$" are expressions; the values as written go into the trace.
  std::map<std::string, std::string> written;
  for (auto& [name, value] : command.attributes) {
    if (value.empty() || value[0] != '$') continue;
    written.emplace(name, value);
    value = variables_->EvaluateAttribute(value);
  }
  if (CLog::Instance().Mode() != 0 && !replaying) TraceCommand(command, written, replaying);

  if (command.kind == CScriptBlock::Tag && command.name == "print") {
    command.kind = CScriptBlock::Text;
    command.name = command.Get("data");
    command.attributes.erase("data");
  }

  switch (command.kind) {
    case CScriptBlock::Tag: {
      if (const TagHandler* handler = registry_.Find(command.name)) {
        return (*handler)(command, replaying);
      }
      if (!CallMacro(command)) {
        LogAt(1, command, "[%s] 未知のタグ、または未定義のマクロです。", command.name);
      }
      return false;
    }
    case CScriptBlock::Text:
      return ExecuteText(command, replaying);
    default:
      return false;
  }
}

void CSorbeth::TraceCommand(const CScriptBlock& command,
                            const std::map<std::string, std::string>& written, bool) {
  const int level = command.kind == CScriptBlock::Error ? 1 : 3;
  if (!CLog::Instance().Enabled(level)) return;
  std::string attributes;
  for (const auto& [name, value] : command.attributes) {
    auto it = written.find(name);
    attributes += ' ';
    attributes += name;
    attributes += "=\"";
    attributes += it == written.end() ? value : it->second;
    attributes += '"';
    if (it != written.end()) {
      attributes += '(';
      attributes += value;
      attributes += ')';
    }
  }
  Log(level, "%s(%d): %s%s", caret_.file, command.line, command.name, attributes);
}

bool CSorbeth::CallMacro(const CScriptBlock& command) {
  const std::vector<std::string> files = macroFiles_;
  for (const std::string& file : files) {
    if (Call(file, command.name)) continue;
    // The tag's attributes become the macro's local variables.
    if (CSorbethVariables* scope = variables_->TopScope()) {
      for (const auto& [name, value] : command.attributes) scope->SetString(name, value);
    }
    return true;
  }
  return false;
}

bool CSorbeth::ExecuteText(CScriptBlock& command, bool replaying) {
  size_t overflowAt = 0;
  switch (MessageLayers().Print(command.name, overflowAt)) {
    case IMessageLayers::PrintResult::Printed:
      if (!replaying) saveData_->AppendPageRecord(settings_.currentMessageLayer, command);
      return false;
    case IMessageLayers::PrintResult::CannotFit:
      LogAt(2, command, "このシナリオブロックは単体で一行に収まらないため無視されます。(%s)",
            command.name);
      return false;
    case IMessageLayers::PrintResult::Overflowed:
      break;
  }
  if (overflowAt > command.name.size()) overflowAt = command.name.size();
  const std::string rest = command.name.substr(overflowAt);
  LogAt(2, command, "メッセージレイヤーがあふれました。(%s)", rest);
  variables_->SetInt("s.overflowed", 1);
  // The click wait, a new page and the rest of the text run next, so that no text is lost.
  caret_.inserted.emplace_back(CScriptBlock::Tag, command.line, "@");
  caret_.inserted.emplace_back(CScriptBlock::Tag, command.line, "rp");
  caret_.inserted.emplace_back(CScriptBlock::Text, command.line, rest);
  if (!replaying) {
    CScriptBlock printed(CScriptBlock::Text, command.line, command.name.substr(0, overflowAt));
    saveData_->AppendPageRecord(settings_.currentMessageLayer, printed);
  }
  return false;
}

void CSorbeth::Quit() {
  // The automatic save of modes 1 and 2 is written by the game-save code once it exists; the
  // persistent files are written in every mode.
  WritePersistent(true);
}

}  // namespace sorbeth
