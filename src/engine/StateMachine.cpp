// One frame of the interpreter: the per-frame upkeep, then the state machine that runs commands or
// serves the current wait.
#include "anim/TweenRegistry.h"
#include "base/Log.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "platform/KeyCodes.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

constexpr int kFadeMilliseconds = 1000;
// How often a frame that keeps running commands is looked at (see CEngineSetup::longFrame).
constexpr uint32_t kWatchedCommands = 4096;
}  // namespace

// The tween and input modules update before the interpreter step, so commands and waits in this
// frame see the current animations and key states.
void CSorbeth::RunFrame(uint32_t now, bool draw) {
  UpdateModules(FrameSlot::kTweens, now);
  UpdateModules(FrameSlot::kInput, now);
  FrameUpdate(now);
  if (draw) Draw();
}

void CSorbeth::FrameUpdate(uint32_t now) {
  now_ = now;
  frameStart_ = std::chrono::steady_clock::now();
  frameCommands_ = 0;
  longFrameReported_ = false;
  place_.BeginFrame();

  // Swapping the queue out first means calls queued while these run wait for the next frame, and
  // the vector is never changed while it is being iterated.
  std::vector<std::function<void()>> calls;
  calls.swap(deferredCalls_);
  for (auto& call : calls) call();

  for (FrameSlot slot : {FrameSlot::kVideo, FrameSlot::kLayerTree, FrameSlot::kControls,
                         FrameSlot::kMessageWindows, FrameSlot::kMusic, FrameSlot::kDebugLink}) {
    UpdateModules(slot, now);
  }
  // Whatever log text the debug link did not take is dropped, so that it cannot pile up.
  CLog::Instance().TakeOutgoing();

  clickHandled_ = false;
  hoverHandled_ = false;

  UpdateModules(FrameSlot::kVolumes, now);
  CallLuaHook(luaHooks_.onEnterFrame, "OnEnterFrame");

  // Steps repeat while a handler returns Again, so several state changes and any number of
  // commands can run in one frame; Done or EndFrame ends it.
  while (true) {
    Step step = RunStateStep();
    if (step != Step::Again) break;
  }
}

void CSorbeth::Draw() {
  // A full-window video covers everything: it draws the frame alone.
  if (video_ && video_->IsPlaying()) {
    // Each module is asked to draw in every slot, in modules_ order, so the slot list sets the
    // layering from back to front.
    for (const auto& module : modules_) module->Draw(DrawSlot::kVideo);
    return;
  }
  for (DrawSlot slot :
       {DrawSlot::kBegin, DrawSlot::kLayerTree, DrawSlot::kTransitionOverlay, DrawSlot::kControls,
        DrawSlot::kMessageWindows, DrawSlot::kSideLayers, DrawSlot::kEnd}) {
    for (const auto& module : modules_) module->Draw(slot);
  }
}

CSorbeth::Step CSorbeth::RunStateStep() {
  switch (caret_.state) {
    case Running:
      return StepRunning();
    case ClickWait:
    case Stopped:
    case TimedWait:
      return StepWaiting();
    case Transition:
      return StepTransition();
    case Hidden:
      return StepHidden();
    case Backlog:
      return StepBacklog();
    case VideoPlaying:
      return StepVideo();
    case HttpWait:
      return StepHttp();
    // Exit and Restoring do nothing; Exit ends the frame and Restoring waits until FinishRestoring
    // moves the caret back.
    case Exit:
      return Step::EndFrame;
    case Restoring:
    default:
      return Step::Done;
  }
}

CSorbeth::Step CSorbeth::StepRunning() {
  bool stop;
  // Commands inserted into the caret run before the next command of the file; the front one is
  // moved out and removed before it runs, so Execute may queue more.
  if (!caret_.inserted.empty()) {
    CScriptBlock command = std::move(caret_.inserted.front());
    caret_.inserted.pop_front();
    runningFile_ = caret_.file;
    runningLine_ = command.line;
    place_.SetCommand(runningFile_, runningLine_, encoding_);
    stop = Execute(std::move(command), false);
  } else {
    const CScriptCache::Commands* commands =
        caret_.file.empty() ? nullptr : scripts_.Find(caret_.file);
    // An index past the end, or no file at all, means the file is done and control returns to the
    // caller.
    if (commands && caret_.index < commands->size()) {
      const uint32_t index = caret_.index;
      // Command skip ends at the first command never executed before.
      if (readMarks_[caret_.file].insert(index).second) SetCommandSkip(false, false);
      // The index advances before Execute, so a jump or call made by the command can set
      // caret_.index without being overwritten.
      ++caret_.index;
      runningFile_ = caret_.file;
      runningLine_ = (*commands)[index].line;
      place_.SetCommand(runningFile_, runningLine_, encoding_);
      stop = Execute((*commands)[index], false);
    } else {
      // A true result from Return leaves the engine nowhere to go, so it exits; otherwise the
      // caller's next command is tried in the same frame.
      if (Return()) {
        SetState(Exit);
        return Step::EndFrame;
      }
      return Step::Again;
    }
  }
  // Checked after Execute, since the command itself may have set Exit.
  if (caret_.state == Exit) return Step::EndFrame;
  // The clock is read only once per 4096 commands in a frame, e.g. at counts 4096 and 8192, to
  // keep the check cheap.
  if (++frameCommands_ % kWatchedCommands == 0 && WatchLongFrame()) return Step::EndFrame;
  return stop ? Step::Done : Step::Again;
}

bool CSorbeth::WatchLongFrame() {
  const auto elapsed = std::chrono::steady_clock::now() - frameStart_;
  // Below watchAfter nothing is checked; the report comes once per frame at longFrame, or at once
  // if the host asks to close.
  if (elapsed < setup_.watchAfter) return false;
  const bool closing = setup_.host && setup_.host->IsCloseRequested();
  if ((elapsed >= setup_.longFrame || closing) && !longFrameReported_) {
    longFrameReported_ = true;
    // The place names the running Lua script too, when one runs.
    Log(1,
        "%s1フレームの実行が%"
        "d秒を超えています。待たずに繰り返すスクリプトになっていないか確認してください。",
        Utf8Text{place_.Read().Prefix()},
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
  }
  // Commands still run without a frame boundary; only closing the window ends the frame early,
  // so that the window's close step runs.
  return closing;
}

bool CSorbeth::WatchScript(const std::string& where) {
  place_.SetScript(where, encoding_);
  // An empty place only clears the script name and never ends the frame.
  return !where.empty() && WatchLongFrame();
}

CSorbeth::Step CSorbeth::StepWaiting() {
  CSorbethKeyConfig& keys = keyConfig_;
  // Auto mode and command skip are stopped before anything else, and the key that stops them is
  // spent on that alone for this frame.
  if (autoMode_ &&
      keys.IsTriggered(autoModeRules_.stopByClick ? kAutoModeStopByClick : kAutoModeStop)) {
    SetAutoMode(false, false);
    return Step::Done;
  }
  if (commandSkip_ && keys.IsTriggered(kCommandSkipStop)) {
    SetCommandSkip(false, false);
    return Step::Done;
  }
  if (!controlSkip_ && keys.IsDown(kControlSkip)) {
    SetControlSkip(true, false);
  } else if (controlSkip_ && !keys.IsDown(kControlSkip)) {
    SetControlSkip(false, false);
  }

  // A timed wait serves none of the user actions below; it only waits out its time or effects.
  if (caret_.state != TimedWait) {
    // Key handlers, in ascending key order; one whose jump or call fails lets the next try.
    for (auto it = keyHandlers_.begin(); it != keyHandlers_.end(); ++it) {
      if (!keys_ || !keys_->IsTriggered(it->first)) continue;
      const CScriptBlock handler = it->second;
      if (!RunHandler(handler)) return Step::EndFrame;
    }

    if (screenDirection_ != previousScreenDirection_) {
      variables_->SetInt("s.status.screendirection", screenDirection_);
      variables_->SetInt("s.status.screendirectionprevious", previousScreenDirection_);
      previousScreenDirection_ = screenDirection_;
      const CScriptBlock handler = eventHandlers_[kEventDirectionChange];
      if (!RunHandler(handler)) return Step::Again;
    }

    if (!rightClick_.inside) {
      // A request from exec opens the right-click script even when the right-click key is not
      // allowed.
      if ((rightClick_.allowed && keys.IsTriggered(kRclickStart)) || requests_.rightClick) {
        requests_.rightClick = false;
        // A right-click file that cannot be called is not entered: the engine is not marked as
        // inside it, and the wait goes on with the rest of this step.
        if (caret_.file != rightClick_.file && !Call(rightClick_.file, "")) {
          rightClick_.inside = true;
          rightClick_.depth = 0;
          return Step::Again;
        }
      }
    } else if (keys.IsTriggered(kRclickLeave) || requests_.rightClick) {
      requests_.rightClick = false;
      // Returns are made until the depth reaches zero or a Return returns true.
      while (rightClick_.depth > 0 && !Return()) {
      }
      if (Jump(rightClick_.file, "leave")) {
        // Repeating the step would find the button still triggered and try again forever.
        Log(1, "%s(%d): [rclick file=\"%s\" label=\"leave\"] 指定された場所は見つかりません。",
            caret_.file, CurrentLine(), rightClick_.file);
        return Step::EndFrame;
      }
      return Step::Again;
    }

    if ((windowRules_.hideAllowed && keys.IsTriggered(kHide)) || requests_.hide) {
      requests_.hide = false;
      SetState(Hidden);
      HideMessageWindows(windowRules_.hideWindows);
      return Step::Done;
    }

    if ((windowRules_.backlogAllowed && keys.IsTriggered(kBacklogOpen)) || requests_.backlog) {
      requests_.backlog = false;
      // When Open returns true, or there is no backlog, the request is dropped and the state stays
      // as it was.
      if (!backlog_ || backlog_->Open(windowRules_.backlogLayer)) return Step::Done;
      SetState(Backlog);
      HideMessageWindows(windowRules_.backlogHideWindows);
      return Step::Done;
    }

    if (keys.IsTriggered(kAutoModeOn)) {
      SetAutoMode(true, false);
      return Step::Done;
    }
    if (keys.IsTriggered(kCommandSkipOn)) {
      SetCommandSkip(true, false);
      return Step::Done;
    }
    if (CLog::Instance().Mode() != 0 && keys_ && keys_->IsTriggered(kKeyF5)) {
      DebugReload();
    }
  }

  if (caret_.state == ClickWait) {
    // The first advance while text is still appearing only shows all of it at once; a second
    // advance, once the text is finished, resumes the script.
    if (keys.IsTriggered(kAdvance) || IsSkipping()) {
      if (TextFinished()) {
        caret_.waitUntil = 0;
        if (messages_) messages_->RemoveClickGlyph();
        SetState(Running);
        return Step::Again;
      }
      messages_->ShowAllText();
      variables_->SetInt("s.clickskip", 1);
    }
    if (TextFinished()) {
      if (messages_) messages_->ShowClickGlyph();
      // The auto-mode deadline is set only once per wait, from the current time, e.g. now_ 10000
      // and s.automodewait 2500 give 12500.
      if (caret_.waitUntil == 0 && autoMode_) {
        caret_.waitUntil = now_ + static_cast<uint32_t>(variables_->GetInt("s.automodewait"));
      }
    }
  }

  // Zero means no deadline; the comparison is strict, so a deadline of 1500 ends at now_ 1501, not
  // at 1500.
  if (caret_.waitUntil != 0 && caret_.waitUntil < now_) {
    bool mayEnd = true;
    if (autoMode_) {
      // In auto mode the wait holds while any listed effect channel still plays, and is tried
      // again next frame.
      for (const std::string& channel : autoModeRules_.syncSe) {
        if (sound_ && sound_->IsChannelPlaying(channel)) {
          mayEnd = false;
          break;
        }
      }
    }
    if (mayEnd) {
      caret_.waitUntil = 0;
      caret_.waitForEffects = caret_.waitForEffectEnd = false;
      if (messages_) messages_->RemoveClickGlyph();
      SetState(Running);
      return Step::Again;
    }
  }

  // A wait for effects ends once the text is finished; a wait for the end of effects ends once the
  // message layers report them over, or at once with no message layers.
  if ((caret_.waitForEffects && TextFinished()) ||
      (caret_.waitForEffectEnd && (!messages_ || messages_->AreEffectsOver()))) {
    caret_.waitUntil = 0;
    caret_.waitForEffects = caret_.waitForEffectEnd = false;
    SetState(Running);
    return Step::Again;
  }
  return Step::Done;
}

void CSorbeth::WaitForTransition(int tween, bool cuttable) {
  transitionTween_ = tween;
  transitionCuttable_ = cuttable;
  // SetState runs only on entering the state, so starting a new transition during one only
  // replaces the tween and the cut rule.
  if (caret_.state != Transition) SetState(Transition);
}

int CSorbeth::TakeTransitionTween() {
  // The tween is handed to the caller and forgotten here, so it is not stopped or finished again
  // by this state machine.
  const int tween = transitionTween_;
  transitionTween_ = 0;
  return tween;
}

void CSorbeth::StopTransitionTween() {
  if (transitionTween_) StopTween(transitionTween_);
  transitionTween_ = 0;
}

void CSorbeth::CompleteTransition() {
  // Does nothing outside a transition, so a completion that comes after the state was already left
  // does not flip the screen or leave any other state.
  if (caret_.state != Transition) return;
  transitionTween_ = 0;
  if (screen_) screen_->Flip();
  LeaveSpecialState();
}

CSorbeth::Step CSorbeth::StepTransition() {
  // An uncuttable transition ends only through its tween's completion.
  if (!transitionCuttable_) return Step::Done;
  if (!keyConfig_.IsTriggered(kAdvance) && !IsSkipping()) return Step::Done;
  // Finishing the tween runs its completion, which flips and leaves the state.
  if (transitionTween_) FinishTween(transitionTween_);
  CompleteTransition();
  variables_->SetInt("s.clickskip", 1);
  return Step::Again;
}

// Hiding the windows and opening the backlog hide the same way; only the layers that fade with
// the message windows differ.
void CSorbeth::HideMessageWindows(const std::set<std::string>& layers) {
  if (screen_) {
    screen_->SetDraggableAll(false);
    for (const std::string& layer : layers) screen_->FadeLayer(layer, false, kFadeMilliseconds);
  }
  if (messages_) {
    // Running effects are finished and the text is completed first, so the hide effects start from
    // the final look of the windows.
    messages_->FinishEffects();
    messages_->CompleteText();
    messages_->StartEffects("hide", false, false);
    messages_->RemoveClickGlyph();
  }
}

void CSorbeth::RestoreMessageWindows(const std::set<std::string>& layers) {
  if (screen_) {
    screen_->SetDraggableAll(true);
    for (const std::string& layer : layers) screen_->FadeLayer(layer, true, kFadeMilliseconds);
  }
  if (messages_) {
    messages_->FinishEffects();
    // Text is not completed again on restore; only the show effects run.
    messages_->StartEffects("show", false, false);
  }
}

CSorbeth::Step CSorbeth::StepHidden() {
  if (keyConfig_.IsTriggered(kShow)) {
    LeaveSpecialState();
    RestoreMessageWindows(windowRules_.hideWindows);
  }
  return Step::Done;
}

CSorbeth::Step CSorbeth::StepBacklog() {
  bool close = keyConfig_.IsTriggered(kBacklogClose);
  // The close key wins; paging is tried only when it is not pressed, and a true result of
  // PageStep, or having no backlog, closes the backlog.
  if (!close && keyConfig_.IsTriggered(kBacklogBack)) {
    close = !backlog_ || backlog_->PageStep(-1);
  } else if (!close && keyConfig_.IsTriggered(kBacklogForward)) {
    close = !backlog_ || backlog_->PageStep(+1);
  }
  if (close) {
    LeaveSpecialState();
    RestoreMessageWindows(windowRules_.backlogHideWindows);
    if (backlog_) backlog_->Close();
  }
  return Step::Done;
}

CSorbeth::Step CSorbeth::StepVideo() {
  if (!video_ || !video_->IsPlaying()) {
    LeaveSpecialState();
    return Step::Done;
  }
  const int mode = videoSkipMode_;
  // Mode 1 lets advance or skipping stop the video, mode 2 only the right-click key; any other
  // mode lets no key stop it.
  if ((mode == 1 && (keyConfig_.IsTriggered(kAdvance) || IsSkipping())) ||
      (mode == 2 && keyConfig_.IsTriggered(kRclickStart))) {
    video_->Stop();
    LeaveSpecialState();
    variables_->SetInt("s.clickskip", 1);
  }
  return Step::Done;
}

CSorbeth::Step CSorbeth::StepHttp() {
  // Leaves the wait when the request is finished or there is no HTTP module.
  if (!http_ || http_->IsFinished()) LeaveSpecialState();
  return Step::Done;
}

void CSorbeth::SetState(int state) {
  // While a save is being restored every state change is ignored until FinishRestoring.
  if (caret_.state == Restoring) return;
  // Any state change ends a text-input wait, which is why BeginTextInputWait sets its flag only
  // after SetState.
  textInputWait_ = false;
  const int previous = caret_.state;
  caret_.SetState(state);
  // Persistent data is written at each click wait or stop, but not while skipping.
  if ((state == ClickWait || state == Stopped) && !IsSkipping()) {
    WritePersistent(false);
    // The backlog's pages go into this save too: its load replaces the backlog, which would
    // otherwise come back empty. A full backlog adds little to the save (bench/SaveBench.cpp).
    if (autosaveMode_ == 2) saveData_->SaveGame(CSaveData::kAutosaveFile, true);
  }
  if (state == Exit) WritePersistent(true);
  if (state == Hidden) RunEventHandler(kEventHideIn);
  if (state == Backlog) RunEventHandler(kEventBacklogIn);
  if (state == ClickWait) CallLuaHook(luaHooks_.onClickWaitIn, "OnClickWaitIn");
  // The leave hook runs only for a change straight from a click wait to running.
  if (previous == ClickWait && state == Running) {
    CallLuaHook(luaHooks_.onClickWaitOut, "OnClickWaitOut");
  }
}

void CSorbeth::LeaveSpecialState() {
  const int left = caret_.state;
  switch (left) {
    case Transition:
    case Hidden:
    case Backlog:
    case VideoPlaying:
    case HttpWait:
      break;
    case TimedWait:
      // Only the wait of text input is special; a `wait` ends by its own rules.
      if (!textInputWait_) return;
      textInputWait_ = false;
      break;
    default:
      return;
  }
  ReturnToPreviousState(left);
}

void CSorbeth::BeginTextInputWait() {
  SetState(TimedWait);
  textInputWait_ = true;
}

void CSorbeth::FinishRestoring() {
  if (caret_.state != Restoring) return;
  ReturnToPreviousState(Restoring);
}

void CSorbeth::ReturnToPreviousState(int left) {
  // The previous state is assigned directly rather than through SetState, so none of SetState's
  // saves, events or hooks run on this return.
  caret_.state = caret_.previousState;
  std::deque<CScriptBlock> deferred;
  // Commands deferred during the special state run now; swapping first sends any that they defer
  // in turn to the next special state.
  deferred.swap(deferredCommands_);
  for (const CScriptBlock& command : deferred) RunHandler(command);
  if (left == Hidden) RunEventHandler(kEventHideOut);
  if (left == Backlog) RunEventHandler(kEventBacklogOut);
}

void CSorbeth::RunEventHandler(EngineEvent event) {
  // The handler is copied before it runs, so a handler that changes eventHandlers_ does not change
  // the one running.
  const CScriptBlock handler = eventHandlers_[event];
  RunHandler(handler);
}

void CSorbeth::CallLuaHook(std::string& name, const char* hook) {
  if (name.empty()) return;
  if (!lua_) return;
  std::string error;
  // A true result is an error: the name is cleared, so a failing hook is not called again every
  // frame.
  if (lua_->Call(name, error)) {
    Log(1, "[Lua] %s -> %s(): %s", Utf8Text{hook}, name, error);
    name.clear();
  }
}

void CSorbeth::SetAutoMode(bool on, bool force) {
  // Force lets exec switch auto mode on even when it is not allowed; switching off is never
  // blocked.
  if (on && !force && !autoModeAllowed_) return;
  if (autoMode_ == on) return;
  autoMode_ = on;
  // Switching on shows a configured indicator; switching off hides any indicator named.
  auto indicator = autoModeRules_.indicators.find(currentMessageLayer_);
  if (indicator != autoModeRules_.indicators.end() && !indicator->second.layer.empty() &&
      (indicator->second.on || !on) && screen_) {
    screen_->ShowLayer(indicator->second.layer, on);
  }
  variables_->SetInt("s.status.automode", on ? 1 : 0);
  // Clears a running auto-mode deadline, so the click wait no longer ends by itself.
  if (!on && caret_.state == ClickWait) caret_.waitUntil = 0;
  RunEventHandler(on ? kEventAutoModeIn : kEventAutoModeOut);
}

void CSorbeth::SetCommandSkip(bool on, bool force) {
  if (on && !force && !skipAllowed_) return;
  if (commandSkip_ == on) return;
  commandSkip_ = on;
  variables_->SetInt("s.status.commandskip", on ? 1 : 0);
  RunEventHandler(on ? kEventCommandSkipIn : kEventCommandSkipOut);
}

void CSorbeth::SetControlSkip(bool on, bool force) {
  if (on && !force && !skipAllowed_) return;
  if (controlSkip_ == on) return;
  controlSkip_ = on;
  variables_->SetInt("s.status.controlskip", on ? 1 : 0);
  RunEventHandler(on ? kEventControlSkipIn : kEventControlSkipOut);
}

void CSorbeth::SetSkipAllowed(bool allowed) {
  // Switching skip off ends both skip modes first; switching on only allows them.
  if (!allowed) {
    SetCommandSkip(false, false);
    SetControlSkip(false, false);
  }
  skipAllowed_ = allowed;
}

void CSorbeth::SetAutoModeAllowed(bool allowed) {
  if (!allowed) SetAutoMode(false, false);
  autoModeAllowed_ = allowed;
}

}  // namespace sorbeth
