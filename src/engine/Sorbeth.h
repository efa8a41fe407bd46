// The scenario interpreter. One instance per process, created by the main window and destroyed
// with it. It owns the subsystem modules (engine/EngineModule.h), the execution cursor, the call
// stack and the tag registry, and runs one frame of the scenario at a time: RunFrame is the whole
// frame (tweens, input, frame update, drawing) for the main window and the test harnesses alike.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/TextEncoding.h"
#include "engine/Caret.h"
#include "engine/EngineModule.h"
#include "engine/EngineQueries.h"
#include "engine/EngineState.h"
#include "engine/KeyConfig.h"
#include "engine/RunningPlace.h"
#include "engine/TagRegistry.h"
#include "engine/WaitRules.h"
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

// What the engine is told when it is made; boot and `reset` start over from these values.
struct CEngineSetup {
  IEngineHost* host = nullptr;  // the main window (may be null: boxes answer No, nothing shows)
  std::string bootFile = "main.iet";
  TextEncoding encoding = kShiftJis;
  int debugMode = 0;
  int debugLevel = 0;
  std::string gameDataPath;  // the game folder, as `s.datapath` shows it
  std::string saveDataPath;  // the folder of the save files
  // A frame whose commands never wait is reported once after `longFrame` of real time; from
  // `watchAfter` on, the engine asks the window every few thousand commands whether the player
  // closes it.
  std::chrono::milliseconds longFrame{5000};
  std::chrono::milliseconds watchAfter{1000};
  // Calls (labels and macros) nested deeper than this are not made (MAX_CALL_DEPTH).
  size_t maxCallDepth = kDefaultMaxCallDepth;
  static constexpr size_t kDefaultMaxCallDepth = 10000;
  // The longest text a variable may hold (VARIABLE_MAX_SIZE).
  size_t maxValueSize = 64 * 1024 * 1024;

  // ini.Boot, ini.Charset, ini.DebugMode, ini.DebugLevel, GameDataPath and SaveDataPath.
  static CEngineSetup FromConfiguration(IEngineHost* host = nullptr);
};

class CSorbeth {
 public:
  using CCaret = sorbeth::CCaret;
  using CSorbethKeyConfig = sorbeth::CSorbethKeyConfig;
  using ReadMarks = std::map<std::string, std::set<uint32_t>>;

  explicit CSorbeth(CEngineSetup setup = {});
  ~CSorbeth();
  CSorbeth(const CSorbeth&) = delete;
  CSorbeth& operator=(const CSorbeth&) = delete;

  // --- modules --------------------------------------------------------------------------------
  // Takes the module, registers its tags and, when it implements one of the query interfaces of
  // engine/EngineQueries.h or IKeyStates, asks it from now on (the first module that implements
  // an interface answers for it).
  void AddModule(std::unique_ptr<IEngineModule> module);
  const std::vector<std::unique_ptr<IEngineModule>>& Modules() const { return modules_; }
  // The first module that is a T, or null.
  template <class T>
  T* Find() const {
    for (const auto& module : modules_) {
      if (T* found = dynamic_cast<T*>(module.get())) return found;
    }
    return nullptr;
  }

  // --- tag registry and execution -------------------------------------------------------------
  CTagRegistry& Registry() { return registry_; }
  // Executes one command; true means: stop executing commands for this frame.
  bool Execute(CScriptBlock command, bool replaying);
  // Boot sequence (start-up and `reset`); true when the boot scenario cannot be loaded.
  bool Boot();

  // --- frames and states ----------------------------------------------------------------------
  // One whole frame at `now`: tweens, input, the frame update, and the drawing unless `draw` is
  // false (a late frame).
  void RunFrame(uint32_t now, bool draw);
  // The frame update alone (deferred calls, the modules' frame slots, the state machine).
  void FrameUpdate(uint32_t now);
  // The drawing alone: the modules' draw slots, bottom to top.
  void Draw();
  uint32_t Now() const { return now_; }
  int State() const { return caret_.state; }
  void SetState(int state);
  // Returns from `Transition`, `Hidden`, `Backlog`, `VideoPlaying`, `HttpWait` or the wait of
  // text input to the state they interrupted, and runs the deferred commands.
  void LeaveSpecialState();
  // The `TimedWait` of text input, which LeaveSpecialState ends (an ordinary `wait` it does not).
  void BeginTextInputWait();
  // The save loader's way out of `Restoring`: as LeaveSpecialState, for that state only.
  void FinishRestoring();
  bool IsSkipping() const { return skipAllowed_ && (commandSkip_ || controlSkip_); }
  void SetAutoMode(bool on, bool force);
  void SetCommandSkip(bool on, bool force);
  void SetControlSkip(bool on, bool force);
  void SetAutoModeAllowed(bool allowed);
  void SetSkipAllowed(bool allowed);
  bool AutoModeAllowed() const { return autoModeAllowed_; }
  bool SkipAllowed() const { return skipAllowed_; }
  bool AutoMode() const { return autoMode_; }
  bool CommandSkip() const { return commandSkip_; }
  bool ControlSkip() const { return controlSkip_; }
  // A callback that runs at the start of the next frame.
  void Defer(std::function<void()> call) { deferredCalls_.push_back(std::move(call)); }
  // The window's quit step (destroy while not in `Exit`): autosave and persistent data.
  void Quit();

  // --- transitions ----------------------------------------------------------------------------
  // Enters the `Transition` wait (when not in it already) that the tween `tween` ends; `cuttable`
  // says whether a click or skipping may cut it short.
  void WaitForTransition(int tween, bool cuttable);
  // The pending transition tween, handed over and forgotten (0 when there is none).
  int TakeTransitionTween();
  // Stops the pending transition tween without ending anything.
  void StopTransitionTween();
  int TransitionTween() const { return transitionTween_; }
  // Ends a running transition: flips the screen and returns to the interrupted state.
  void CompleteTransition();

  // --- control flow ---------------------------------------------------------------------------
  bool Jump(std::string file, const std::string& label);
  // True on failure; past the call depth limit the call is not made and one line says why.
  bool Call(const std::string& file, const std::string& label);
  // Whether the call stack is as deep as the limit, so that a further call would be refused.
  bool CallDepthReached() const { return callStack_.size() >= setup_.maxCallDepth; }
  bool Return();
  // Runs a handler command (key, event, pointer and link handlers); false when the cursor moved.
  bool RunHandler(const CScriptBlock& command);
  // Drops every cached command list and loads the files of the cursor and the call stack again.
  void ReloadScripts();
  // ReloadScripts, then the message box that tells the developer what happened (F5, `debugreload`).
  void DebugReload();
  // Loads `file` into the script cache (`file` gets the name it was found under).
  bool LoadScript(std::string& file) { return scripts_.LoadScript(file); }

  // --- the window -----------------------------------------------------------------------------
  // A message box (false without a window or for an OK box), the title, full screen, the browser.
  bool ShowMessageBox(const std::string& text, const std::string& caption, bool yesNo);
  void SetTitle(const std::string& title);
  void ToggleFullScreen();
  void OpenBrowser(const std::string& url);

  // --- the subsystems the state machine asks (null when the module is not there) ---------------
  IScreen* Screen() const { return screen_; }
  IMessageLayers* MessageLayers() const { return messages_; }
  // Starts an effect set of the current message layer (see IMessageLayers::StartEffects).
  void StartEffects(const std::string& set, bool empty, bool continuation);

  // --- state the tag handlers share -----------------------------------------------------------
  const CEngineSetup& Setup() const { return setup_; }
  CCaret& Caret() { return caret_; }
  const std::string& CurrentFile() const { return caret_.file; }
  std::deque<CCaret>& CallStack() { return callStack_; }
  CScriptCache& Scripts() { return scripts_; }
  CSorbethVariables& Variables() { return *variables_; }
  // A new, empty variable store in the engine's encoding (loading a game save).
  void ReplaceVariables();
  // The system variables of boot (versions, paths, status flags).
  void SetSystemVariables();
  CSaveData& SaveData() { return *saveData_; }
  CSorbethKeyConfig& KeyConfig() { return keyConfig_; }
  ReadMarks& Marks() { return readMarks_; }
  std::vector<std::string>& MacroFiles() { return macroFiles_; }
  std::map<int, CScriptBlock>& KeyHandlers() { return keyHandlers_; }
  CScriptBlock& EventHandler(EngineEvent event) { return eventHandlers_[event]; }
  // Commands held back while a special state is active; they run when it is left.
  std::deque<CScriptBlock>& DeferredCommands() { return deferredCommands_; }
  TextEncoding Encoding() const { return encoding_; }
  std::mt19937& Random() { return random_; }
  int NextRandom() { return randomRange_(random_); }

  CAutoModeRules& AutoModeRules() { return autoModeRules_; }
  CWindowRules& WindowRules() { return windowRules_; }
  CRightClickScript& RightClick() { return rightClick_; }
  CUserRequests& Requests() { return requests_; }
  CLuaHookNames& LuaHookNames() { return luaHooks_; }
  // Where the interpreter is, for the watchdog on another thread.
  const CRunningPlace& Place() const { return place_; }
  // A Lua script runs at `where` ("chunk:line", game text; empty: none runs any more). Reports a
  // frame that runs too long, naming the script, and says whether the script must stop because
  // the player closes the window.
  bool WatchScript(const std::string& where);
  // The message layer that receives text.
  std::string& CurrentMessageLayer() { return currentMessageLayer_; }
  // 0 none, 1 on quit, 2 on quit and at every click wait.
  int& AutosaveMode() { return autosaveMode_; }
  int& VideoSkipMode() { return videoSkipMode_; }
  // Only one pointer event of each kind (click, rollover) reaches the scenario per frame; true
  // when this one may (and marks the kind as taken).
  bool TakePointerEvent(bool click);

  // Writes `saveg.dat` (always when `force`, else when a "g." variable changed) and `system.dat`
  // (when an "s." variable changed).
  void WritePersistent(bool force);

  // The scenario error line "<file>(<line>): <message>" at `level`; string arguments of `format`
  // are game text.
  template <class... Args>
  void LogAt(int level, const CScriptBlock& command, const char* format, const Args&... args);

  static constexpr const char* kEngineVersion = "1.40.0.1463";

 private:
  bool ExecuteText(CScriptBlock& command, bool replaying);
  bool CallMacro(const CScriptBlock& command);
  // The line of a call refused at the depth limit.
  void LogCallRefused();
  // The line of a value refused for its size, when `command` made one (once while the same
  // command keeps trying); true if it did.
  bool ReportOversizedValue(const CScriptBlock& command, const char* outcome);
  void TraceCommand(const CScriptBlock& command,
                    const std::map<std::string, std::string>& writtenValues, bool replaying);
  void RunEventHandler(EngineEvent event);
  void CallLuaHook(std::string& name, const char* hook);
  void UpdateModules(FrameSlot slot, uint32_t now);
  // Called every few thousand commands of one frame: reports a frame that runs too long and says
  // whether to end it because the player closes the window.
  bool WatchLongFrame();
  template <class T>
  void Adopt(IEngineModule& module, T*& query);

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
  void ReturnToPreviousState(int left);
  // The source line of the command the cursor ran last (0 when there is none).
  int CurrentLine() const;
  void HideMessageWindows(const std::set<std::string>& layers);
  void RestoreMessageWindows(const std::set<std::string>& layers);
  bool TextFinished() const { return !messages_ || messages_->IsTextFinished(); }

  CEngineSetup setup_;
  std::vector<std::unique_ptr<IEngineModule>> modules_;
  // The interfaces the state machine asks, each from the module that implements it.
  IKeyStates* keys_ = nullptr;
  IScreen* screen_ = nullptr;
  IMessageLayers* messages_ = nullptr;
  IBacklogView* backlog_ = nullptr;
  IVideoPlayback* video_ = nullptr;
  IHttpJobState* http_ = nullptr;
  ILuaHooks* lua_ = nullptr;
  ISoundChannels* sound_ = nullptr;

  bool autoModeAllowed_ = false;
  bool autoMode_ = false;
  bool skipAllowed_ = true;
  bool commandSkip_ = false;
  bool controlSkip_ = false;
  CAutoModeRules autoModeRules_;
  CWindowRules windowRules_;
  CRightClickScript rightClick_;
  CUserRequests requests_;
  CLuaHookNames luaHooks_;
  std::string currentMessageLayer_;
  int autosaveMode_ = 0;
  int videoSkipMode_ = 0;
  bool clickHandled_ = false;
  bool hoverHandled_ = false;
  int screenDirection_ = 0;
  int previousScreenDirection_ = 0;
  int transitionTween_ = 0;
  bool textInputWait_ = false;
  // Whether a click or skipping may cut the running transition short.
  bool transitionCuttable_ = true;

  CTagRegistry registry_;
  CSorbethKeyConfig keyConfig_;
  std::unique_ptr<CSorbethVariables> variables_;
  std::unique_ptr<CSaveData> saveData_;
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
  // The watch over frames whose commands never wait.
  std::chrono::steady_clock::time_point frameStart_;
  uint32_t frameCommands_ = 0;
  std::string runningFile_;  // the file and line of the command run last
  int runningLine_ = 0;
  bool longFrameReported_ = false;
  // The file and command index of the last command reported for a value too long.
  std::pair<std::string, int> oversizedAt_;
  CRunningPlace place_;
};

}  // namespace sorbeth

#include "base/Log.h"

namespace sorbeth {

template <class... Args>
void CSorbeth::LogAt(int level, const CScriptBlock& command, const char* format,
                     const Args&... args) {
  if (!CLog::Instance().Enabled(level)) return;
  Log(level, (std::string("%s(%d): ") + format).c_str(), caret_.file, command.line, args...);
}

}  // namespace sorbeth
