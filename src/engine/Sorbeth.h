// The scenario interpreter. One instance per process, created by the main window and destroyed
// with it. It owns the run-time subsystems, the execution cursor, the call stack and the tag
// registry, and runs one frame of the scenario at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "display/TextEffectSets.h"
#include "display/TweenRegistry.h"
#include "engine/Caret.h"
#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/KeyConfig.h"
#include "engine/TagRegistry.h"
#include "platform/TextCodec.h"
#include "script/ScriptCache.h"

namespace sorbeth {

class CSorbethVariables;
class CSaveData;

// The engine events that scenario handler commands can be bound to (`setonautomodein` ...).
enum EngineEvent : int {
  kEventAutoModeIn,
  kEventAutoModeOut,
  kEventCommandSkipIn,
  kEventCommandSkipOut,
  kEventControlSkipIn,
  kEventControlSkipOut,
  kEventHideIn,
  kEventHideOut,
  kEventBacklogIn,
  kEventBacklogOut,
  kEventDirectionChange,
  kEngineEventCount,
};

// The subsystems the engine drives; each may be left null, and a neutral stand-in is used.
struct CEngineServices {
  IEngineHost* host = nullptr;
  IKeyStates* keys = nullptr;
  IScreen* screen = nullptr;
  IMessageLayers* messageLayers = nullptr;
  IBacklogView* backlog = nullptr;
  IVideoPlayback* video = nullptr;
  IHttpJobState* http = nullptr;
  ILuaHooks* lua = nullptr;
  ISoundControl* sound = nullptr;
};

class CSorbeth {
 public:
  using CCaret = sorbeth::CCaret;
  using CSorbethKeyConfig = sorbeth::CSorbethKeyConfig;
  using ReadMarks = std::map<std::string, std::set<uint32_t>>;

  explicit CSorbeth(const CEngineServices& services = {});
  ~CSorbeth();
  CSorbeth(const CSorbeth&) = delete;
  CSorbeth& operator=(const CSorbeth&) = delete;

  // --- tag registry and execution -------------------------------------------------------------
  CTagRegistry& Registry() { return registry_; }
  // Executes one command; true means: stop executing commands for this frame.
  bool Execute(CScriptBlock command, bool replaying);
  // Boot sequence (start-up and `reset`); true when the boot scenario cannot be loaded.
  bool Boot();

  // --- frames and states ----------------------------------------------------------------------
  void FrameUpdate(uint32_t now);
  uint32_t Now() const { return now_; }
  int State() const { return caret_.state; }
  void SetState(int state);
  void LeaveSpecialState();
  bool IsSkipping() const { return skipAllowed_ && (commandSkip_ || controlSkip_); }
  void SetAutoMode(bool on, bool force);
  void SetCommandSkip(bool on, bool force);
  void SetControlSkip(bool on, bool force);
  void SetAutoModeAllowed(bool allowed);
  void SetSkipAllowed(bool allowed);
  bool AutoMode() const { return autoMode_; }
  bool CommandSkip() const { return commandSkip_; }
  bool ControlSkip() const { return controlSkip_; }
  // A callback that runs at the start of the next frame.
  void Defer(std::function<void()> call) { deferredCalls_.push_back(std::move(call)); }
  // The window's quit step (destroy while not in `Exit`): autosave and persistent data.
  void Quit();
  // Ends a running transition: flips the screen and returns to the interrupted state.
  void CompleteTransition();

  // --- control flow ---------------------------------------------------------------------------
  bool Jump(std::string file, const std::string& label);
  bool Call(const std::string& file, const std::string& label);
  bool Return();
  // Runs a handler command (key, event, pointer and link handlers); false when the cursor moved.
  bool RunHandler(const CScriptBlock& command);
  // Drops every cached command list and loads the files of the cursor and the call stack again.
  void ReloadScripts();
  // ReloadScripts, then the message box that tells the developer what happened (F5, `debugreload`).
  void DebugReload();
  // Loads `file` into the script cache (`file` gets the name it was found under).
  bool LoadScript(std::string& file) { return scripts_.LoadScript(file); }

  // --- state the tag handlers share -----------------------------------------------------------
  CCaret& Caret() { return caret_; }
  const std::string& CurrentFile() const { return caret_.file; }
  std::deque<CCaret>& CallStack() { return callStack_; }
  CScriptCache& Scripts() { return scripts_; }
  CSorbethVariables& Variables() { return *variables_; }
  CSaveData& SaveData() { return *saveData_; }
  // The text effect records of `scetween`, per message layer and type.
  CTextEffectSets& TextEffects() { return textEffects_; }
  CSorbethKeyConfig& KeyConfig() { return keyConfig_; }
  ReadMarks& Marks() { return readMarks_; }
  std::vector<std::string>& MacroFiles() { return macroFiles_; }
  std::map<int, CScriptBlock>& KeyHandlers() { return keyHandlers_; }
  CScriptBlock& EventHandler(EngineEvent event) { return eventHandlers_[event]; }
  std::deque<CScriptBlock>& DeferredCommands() { return deferredCommands_; }
  TextEncoding Encoding() const { return encoding_; }
  std::mt19937& Random() { return random_; }
  int NextRandom() { return randomRange_(random_); }

  IEngineHost& Host() { return *services_.host; }
  IScreen& Screen() { return *services_.screen; }
  IMessageLayers& MessageLayers() { return *services_.messageLayers; }
  IKeyStates& Keys() { return *services_.keys; }

  // Engine flags and settings of the wait, handler and system tags.
  struct CSettings {
    bool hideAllowed = false;
    bool backlogAllowed = false;
    bool rclickAllowed = false;
    bool rclickRequested = false;
    bool hideRequested = false;
    bool backlogRequested = false;
    bool stopAutoModeByClick = true;
    bool stopAutoModeByStop = true;
    bool clickHandled = false;
    bool hoverHandled = false;
    std::string rclickFile = "rclick.iet";
    bool inRclick = false;
    int rclickDepth = 0;
    int autosaveMode = 0;
    std::string currentMessageLayer;
    std::string backlogLayer = "backlog";
    std::vector<std::string> autoModeSyncSe;
    std::set<std::string> hideWindows;
    std::set<std::string> backlogHideWindows;
    // Per message layer: the layer shown while auto mode is on (empty: none).
    std::map<std::string, std::string> autoModeIndicator;
    std::string onEnterFrame, onClickWaitIn, onClickWaitOut;
    int screenDirection = 0;
    int previousScreenDirection = 0;
    TweenHandle transitionTween = 0;
    // Whether a click or skipping may cut the running transition short.
    bool transitionCuttable = true;
    int videoSkipMode = 0;
  };
  CSettings& Settings() { return settings_; }

  // Writes `saveg.dat` (always when `force`, else when a "g." variable changed) and `system.dat`
  // (when an "s." variable changed).
  void WritePersistent(bool force);

  // The scenario error line "<file>(<line>): <message>" at `level`; string arguments of `format`
  // are game text.
  template <class... Args>
  void LogAt(int level, const CScriptBlock& command, const char* format, const Args&... args);

  static constexpr const char* kEngineVersion = "1.40.0.1463";

 private:
  void RegisterTags();
  void SetSystemVariables();
  bool ExecuteText(CScriptBlock& command, bool replaying);
  bool CallMacro(const CScriptBlock& command);
  void TraceCommand(const CScriptBlock& command,
                    const std::map<std::string, std::string>& writtenValues, bool replaying);
  void RunEventHandler(EngineEvent event);
  void CallLuaHook(std::string& name, const char* hook);

  // State steps of the frame update; each returns true when the frame is done.
  enum class Step { Done, Again, EndFrame };
  Step RunStateStep();
  Step StepRunning();
  Step StepWaiting();
  Step StepTransition();
  Step StepHidden();
  Step StepBacklog();
  Step StepVideo();
  Step StepHttp();
  void HideMessageWindows();
  void RestoreMessageWindows(const std::set<std::string>& layers);

  CEngineServices services_;
  std::unique_ptr<IEngineHost> ownedHost_;
  std::unique_ptr<IKeyStates> ownedKeys_;
  std::unique_ptr<IScreen> ownedScreen_;
  std::unique_ptr<IMessageLayers> ownedMessageLayers_;
  std::unique_ptr<IBacklogView> ownedBacklog_;
  std::unique_ptr<IVideoPlayback> ownedVideo_;
  std::unique_ptr<IHttpJobState> ownedHttp_;
  std::unique_ptr<ILuaHooks> ownedLua_;
  std::unique_ptr<ISoundControl> ownedSound_;

  bool autoModeAllowed_ = false;
  bool autoMode_ = false;
  bool skipAllowed_ = true;
  bool commandSkip_ = false;
  bool controlSkip_ = false;
  CSettings settings_;

  CTagRegistry registry_;
  CSorbethKeyConfig keyConfig_;
  std::unique_ptr<CSorbethVariables> variables_;
  std::unique_ptr<CSaveData> saveData_;
  CTextEffectSets textEffects_;
  std::mt19937 random_;
  std::uniform_int_distribution<int> randomRange_{0, 65535};
  TextEncoding encoding_ = kShiftJis;
  CScriptCache scripts_;
  ReadMarks readMarks_;
  std::vector<std::string> macroFiles_{"macro.iet"};
  CCaret caret_;
  std::deque<CCaret> callStack_;
  std::deque<CScriptBlock> deferredCommands_;
  std::map<int, CScriptBlock> keyHandlers_;
  std::array<CScriptBlock, kEngineEventCount> eventHandlers_;
  std::vector<std::function<void()>> deferredCalls_;
  uint32_t now_ = 0;
};

}  // namespace sorbeth

#include "app/Log.h"

namespace sorbeth {

template <class... Args>
void CSorbeth::LogAt(int level, const CScriptBlock& command, const char* format,
                     const Args&... args) {
  if (!CLog::Instance().Enabled(level)) return;
  Log(level, (std::string("%s(%d): ") + format).c_str(), caret_.file, command.line, args...);
}

}  // namespace sorbeth
