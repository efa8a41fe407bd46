/*
 * Turns configuration into a setup, builds the interpreter around it, and runs the boot sequence,
 * command execution, text printing and the quit step. Modules are adopted as they are added: each
 * answers the query interfaces it implements unless an earlier module already does. Boot resets
 * the shared state first, then boots every module, then loads the persistent save files over
 * default volumes, and only then writes the system variables, so the saved files cannot override
 * them. Execute evaluates "$" attributes and either dispatches to a registered tag handler or a
 * macro, or prints text. Printing records what reached the page as replay records, so that saves
 * can rebuild the page.
 */
#include "engine/Sorbeth.h"

#include <algorithm>
#include <ctime>

#include "anim/TweenRegistry.h"
#include "base/DynamicVariables.h"
#include "base/Log.h"
#include "engine/SaveData.h"
#include "file/GameFile.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

constexpr const char* kCopyright =
    "Sorbeth scenario engine\n"
    "Copyright (c) the Sorbeth developers.\n"
    "This program uses libpng, libjpeg-turbo, zlib, FreeType, libogg, libvorbis, Lua, SDL2,\n"
    "OpenAL Soft and FFmpeg under their own licences.";

constexpr const char* kBuildDate = "Sun Jun  3 10:30:29 2012";

}  // namespace

// Reads the process-wide configuration. Call depth and value size replace the defaults of 10000
// and 64 MiB only when the configured value is positive, so a missing, zero or negative entry
// keeps the default.
CEngineSetup CEngineSetup::FromConfiguration(IEngineHost* host) {
  const CDynamicVariables& config = CDynamicVariables::Instance();
  CEngineSetup setup;
  setup.host = host;
  setup.bootFile = config.GetString("ini.Boot");
  setup.encoding = CharsetEncoding(config.GetString("ini.Charset"));
  setup.debugMode = config.GetInt("ini.DebugMode");
  setup.debugLevel = config.GetInt("ini.DebugLevel");
  setup.gameDataPath = config.GetString("GameDataPath");
  setup.saveDataPath = config.GetString("SaveDataPath");
  const int depth = config.GetInt("ini.MaxCallDepth");
  if (depth > 0) setup.maxCallDepth = static_cast<size_t>(depth);
  const int valueSize = config.GetInt("ini.VariableMaxSize");
  if (valueSize > 0) setup.maxValueSize = static_cast<size_t>(valueSize);
  return setup;
}

// The random generator is seeded with the wall clock in seconds. The log's call-depth callback
// captures this engine; the destructor clears it again, so the log never calls into a destroyed
// engine.
CSorbeth::CSorbeth(CEngineSetup setup)
    : setup_(std::move(setup)),
      keyConfig_(nullptr),
      random_(static_cast<uint32_t>(std::time(nullptr))) {
  variables_ = std::make_unique<CSorbethVariables>();
  variables_->SetMaxValueSize(setup_.maxValueSize);
  saveData_ = std::make_unique<CSaveData>(*this, setup_.saveDataPath);
  // Script files are read through ReadGameFile, and tag configuration comes from TagConfigFromIni.
  scripts_.SetReader(ReadGameFile);
  scripts_.SetTagConfigLoader(TagConfigFromIni);
  CLog::Instance().SetCallDepth([this] { return static_cast<int>(callStack_.size()); });
  keyConfig_.BindDefaults();
}

CSorbeth::~CSorbeth() {
  if (transitionTween_) StopTween(transitionTween_);
  // Tag handlers refer to the modules; they go first, then the modules, the last added first.
  registry_ = CTagRegistry();
  while (!modules_.empty()) modules_.pop_back();
  CLog::Instance().SetCallDepth(nullptr);
}

// Keeps the first module that implements T. dynamic_cast gives null for any other module, so
// `query` stays null until a module implements T.
template <class T>
void CSorbeth::Adopt(IEngineModule& module, T*& query) {
  if (query) return;
  query = dynamic_cast<T*>(&module);
}

// A null module is ignored. `added` stays valid after the move, because only the owning pointer
// moves, not the module.
void CSorbeth::AddModule(std::unique_ptr<IEngineModule> module) {
  if (!module) return;
  IEngineModule& added = *module;
  modules_.push_back(std::move(module));
  Adopt(added, keys_);
  Adopt(added, screen_);
  Adopt(added, messages_);
  Adopt(added, backlog_);
  Adopt(added, video_);
  Adopt(added, http_);
  Adopt(added, lua_);
  Adopt(added, sound_);
  // The key configuration is handed the current key-state source after every add, which may still
  // be null.
  keyConfig_.SetInput(keys_);
  added.RegisterTags(*this);
}

void CSorbeth::UpdateModules(FrameSlot slot, uint32_t now) {
  for (const auto& module : modules_) module->Update(slot, now);
}

bool CSorbeth::ShowMessageBox(const std::string& text, const std::string& caption, bool yesNo) {
  // Without a host, every box answers false, which is No.
  return setup_.host && setup_.host->ShowMessageBox(text, caption, yesNo);
}

void CSorbeth::SetTitle(const std::string& title) {
  if (setup_.host) setup_.host->SetTitle(title);
}

void CSorbeth::ToggleFullScreen() {
  if (setup_.host) setup_.host->ToggleFullScreen();
}

void CSorbeth::OpenBrowser(const std::string& url) {
  if (setup_.host) setup_.host->OpenBrowser(url);
}

void CSorbeth::StartEffects(const std::string& set, bool empty, bool continuation) {
  if (messages_) messages_->StartEffects(set, empty, continuation);
}

// The first call for a kind returns true and sets its flag. Every later call for that kind returns
// false until something clears the flag.
bool CSorbeth::TakePointerEvent(bool click) {
  bool& handled = click ? clickHandled_ : hoverHandled_;
  if (handled) return false;
  handled = true;
  return true;
}

bool CSorbeth::Boot() {
  // Loading the boot file runs its Lua blocks: the watch over long frames counts from here.
  frameStart_ = std::chrono::steady_clock::now();
  longFrameReported_ = false;
  place_.BeginFrame();
  encoding_ = setup_.encoding;
  variables_->SetEncoding(encoding_);
  scripts_.SetEncoding(encoding_);
  CLog::Instance().SetEncoding(encoding_);

  if (messages_) messages_->RemoveClickGlyph();
  SetAutoModeAllowed(false);
  skipAllowed_ = true;

  autoModeRules_.indicators.clear();
  macroFiles_ = {"macro.iet"};

  caret_ = CCaret(setup_.bootFile);
  textInputWait_ = false;
  callStack_.clear();
  deferredCommands_.clear();

  // The user-interface requests, right-click allowed among them.
  requests_ = CUserRequests();
  rightClick_ = CRightClickScript();
  autosaveMode_ = 0;

  CLog::Instance().SetMode(setup_.debugMode);
  CLog::Instance().SetLevel(setup_.debugLevel);

  autoModeRules_.stopByClick = true;
  autoModeRules_.stopByStop = true;
  autoModeRules_.syncSe.clear();
  currentMessageLayer_.clear();

  windowRules_.hideAllowed = false;
  windowRules_.backlogAllowed = false;
  windowRules_.backlogLayer = "backlog";

  StopTransitionTween();
  transitionCuttable_ = true;
  keyHandlers_.clear();
  eventHandlers_.fill(CScriptBlock());
  luaHooks_ = CLuaHookNames();

  // Sounds, the layer tree and the message layers start over.
  for (const auto& module : modules_) module->Boot();

  // These defaults are set before the persistent files load, so stored values replace them. If a
  // file is missing or refused, they stay at 1000. Load refusals are not checked here.
  for (const char* name : {"s.bgmvol", "s.sevol", "s.voicevol", "s.automodewait"}) {
    variables_->SetInt(name, 1000);
  }
  saveData_->LoadPersistent();

  // Set after loading, so current versions and paths overwrite any "s." values read from
  // system.dat.
  SetSystemVariables();
  previousScreenDirection_ = screenDirection_;
  saveData_->ClearReplayRecords();

  // A copy is passed because LoadScript may rename the file to the name it was found under. The
  // cursor takes that name only on success, and failure returns true.
  std::string bootFile = setup_.bootFile;
  if (scripts_.LoadScript(bootFile)) return true;
  caret_.file = bootFile;
  return false;
}

void CSorbeth::ReplaceVariables() {
  // A fresh store starts without the engine's encoding and size limit, so both are applied again.
  variables_ = std::make_unique<CSorbethVariables>();
  variables_->SetEncoding(encoding_);
  variables_->SetMaxValueSize(setup_.maxValueSize);
}

void CSorbeth::SetSystemVariables() {
  CSorbethVariables& v = *variables_;
  v.SetInt("s.opengles2capable", 0);
  v.SetString("s.engineversion", kEngineVersion);
  v.SetInt("s.minimumsupportversion", 1103);
  // This matches CSaveData::kVersion.
  v.SetInt("s.savedataversion", 1000);
  v.SetString("s.datapath", setup_.gameDataPath);
  v.SetString("s.savepath", setup_.saveDataPath);
  v.SetString("s.copyright", kCopyright);
  v.SetInt("s.status.automode", 0);
  v.SetInt("s.status.commandskip", 0);
  v.SetInt("s.status.controlskip", 0);
  v.SetString("s.builddate", kBuildDate);
}

void CSorbeth::WritePersistent(bool force) {
  saveData_->WritePersistent(force);
}

// The command is taken by value, so evaluating its attributes never changes the cached script. An
// empty name stops the frame.
bool CSorbeth::Execute(CScriptBlock command, bool replaying) {
  if (command.name.empty()) return true;

  // Only the values this command makes are reported as too long.
  variables_->TakeOversized();
  // Attributes beginning with "$" are expressions; the values as written go into the trace.
  std::map<std::string, std::string> written;
  // Each "$" attribute is replaced by its evaluated value, and the text as written is kept in
  // `written` for the trace.
  for (auto& [name, value] : command.attributes) {
    if (value.empty() || value[0] != '$') continue;
    written.emplace(name, value);
    value = variables_->EvaluateAttribute(value);
  }
  // A command that produced an oversized value is skipped, but the frame goes on.
  if (ReportOversizedValue(command, "the command is skipped")) return false;
  if (CLog::Instance().Mode() != 0 && !replaying) TraceCommand(command, written, replaying);

  // `print` becomes a text element whose text is its `data` attribute. The attribute is removed so
  // it is not read as a text attribute.
  if (command.kind == CScriptBlock::Tag && command.name == "print") {
    command.kind = CScriptBlock::Text;
    command.name = command.Get("data");
    command.attributes.erase("data");
  }

  switch (command.kind) {
    case CScriptBlock::Tag: {
      if (const TagHandler* handler = registry_.Find(command.name)) {
        const bool stop = (*handler)(command, replaying);
        ReportOversizedValue(command, "the variable keeps its value");
        return stop;
      }
      // CallMacro returns false only when no macro file has the label, and that case is logged as
      // an unknown tag.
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

// Error commands trace at level 1, all others at level 3. Attributes named by the tag's secret
// rule show as ***. An evaluated attribute shows as written, then its value: `x="$n"(3)`.
void CSorbeth::TraceCommand(const CScriptBlock& command,
                            const std::map<std::string, std::string>& written, bool) {
  const int level = command.kind == CScriptBlock::Error ? 1 : 3;
  if (!CLog::Instance().Enabled(level)) return;
  const SecretRule* secret = registry_.FindSecretRule(command.name);
  std::string attributes;
  for (const auto& [name, value] : command.attributes) {
    if (secret && (*secret)(command, name)) {
      attributes += ' ' + name + "=\"***\"";
      continue;
    }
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

bool CSorbeth::ReportOversizedValue(const CScriptBlock& command, const char* outcome) {
  if (!variables_->TakeOversized()) return false;
  // A loop that keeps trying reports its command once.
  const std::pair<std::string, int> at{caret_.file, static_cast<int>(caret_.index)};
  if (oversizedAt_ == at) return true;
  oversizedAt_ = at;
  LogAt(1, command, "[%s] a text longer than %zu bytes (VARIABLE_MAX_SIZE) is not made: %s.",
        command.name, variables_->MaxValueSize(), Utf8Text{outcome});
  return true;
}

bool CSorbeth::CallMacro(const CScriptBlock& command) {
  // Past the depth limit Call refuses with its own line; the macro is not "unknown".
  if (CallDepthReached()) {
    LogCallRefused();
    return true;
  }
  // The loop runs over a copy, so a Call that changes the macro file list does not disturb it.
  const std::vector<std::string> files = macroFiles_;
  for (const std::string& file : files) {
    // Call returns true on failure, so the next macro file is tried.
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
  // Without a message module, the text counts as printed.
  size_t overflowAt = 0;
  const IMessageLayers::PrintResult result =
      messages_ ? messages_->Print(command.name, overflowAt) : IMessageLayers::PrintResult::Printed;
  switch (result) {
    case IMessageLayers::PrintResult::Printed:
      if (!replaying) saveData_->AppendPageRecord(currentMessageLayer_, command);
      return false;
    case IMessageLayers::PrintResult::CannotFit: {
      // The rest of the element, from the unit that did not fit, is dropped. What was printed
      // before it is on the page, so the record keeps it for the backlog and for saves.
      overflowAt = std::min(overflowAt, command.name.size());
      LogAt(2, command, "このシナリオブロックは単体で一行に収まらないため無視されます。(%s)",
            command.name.substr(overflowAt));
      // An empty prefix is not recorded here. The overflow path below records even an empty one.
      if (!replaying && overflowAt > 0) {
        CScriptBlock printed(CScriptBlock::Text, command.line, command.name.substr(0, overflowAt));
        saveData_->AppendPageRecord(currentMessageLayer_, printed);
      }
      return false;
    }
    case IMessageLayers::PrintResult::Overflowed:
      break;
  }
  // For example, "ABCDEF" overflowing at 4 records "ABCD" and queues `@`, `rp` and then "EF" to
  // run next.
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
    saveData_->AppendPageRecord(currentMessageLayer_, printed);
  }
  return false;
}

void CSorbeth::Quit() {
  // Only autosave modes 1 and 2 save on quit, and the SaveGame result is not checked. saveg.dat is
  // then always written, because the write is forced.
  if (autosaveMode_ == 1 || autosaveMode_ == 2) {
    // A special state is left first, so that the save resumes where the game stood.
    const int state = caret_.state;
    if (state == Transition || state == Hidden || state == Backlog || state == VideoPlaying) {
      LeaveSpecialState();
    }
    saveData_->SaveGame(CSaveData::kAutosaveFile, true);
  }
  WritePersistent(true);
}

}  // namespace sorbeth
