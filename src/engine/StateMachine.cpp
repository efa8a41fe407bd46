// One frame of the interpreter: the per-frame upkeep, then the state machine that runs commands or
// serves the current wait.
#include "app/Log.h"
#include "display/TweenRegistry.h"
#include "engine/Sorbeth.h"
#include "save/SaveData.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

// Engine actions (see CSorbethKeyConfig).
enum Action : int {
  kAdvance = 0,
  kRclickStart = 1,
  kRclickLeave = 2,
  kHide = 3,
  kShow = 4,
  kBacklogOpen = 5,
  kBacklogClose = 6,
  kBacklogBack = 7,
  kBacklogForward = 8,
  kAutoModeOn = 9,
  kAutoModeStopByClick = 10,
  kAutoModeStop = 11,
  kCommandSkipOn = 12,
  kCommandSkipStop = 13,
  kControlSkip = 14,
};

constexpr int kKeyF5 = 116;
constexpr int kFadeMilliseconds = 1000;
}  // namespace

void CSorbeth::FrameUpdate(uint32_t now) {
  now_ = now;

  std::vector<std::function<void()>> calls;
  calls.swap(deferredCalls_);
  for (auto& call : calls) call();

  services_.video->Update();
  Screen().Update(now);
  services_.sound->Update();

  // The collected log text goes over the debug link once per frame; without a link it is dropped
  // so that it cannot pile up.
  CLog::Instance().TakeOutgoing();

  settings_.clickHandled = false;
  settings_.hoverHandled = false;

  ISoundControl& sound = *services_.sound;
  const int musicVolume = variables_->GetInt("s.bgmvol");
  if (sound.MusicVolume() != musicVolume) sound.SetMusicVolume(musicVolume);
  const int effectVolume = variables_->GetInt("s.sevol");
  if (sound.EffectVolume() != effectVolume) sound.SetEffectVolume(effectVolume);
  for (const std::string& channel : sound.Channels()) {
    if (sound.IsChannelFading(channel)) continue;
    if (!sound.IsChannelPlaying(channel)) {
      sound.RemoveChannel(channel);
      continue;
    }
    const std::string name = "s.segain." + channel;
    if (variables_->Find(name) == nullptr) continue;
    const int gain = variables_->GetInt(name);
    if (sound.ChannelGain(channel) != gain) sound.SetChannelGain(channel, gain);
  }

  CallLuaHook(settings_.onEnterFrame, "OnEnterFrame");

  while (true) {
    Step step = RunStateStep();
    if (step != Step::Again) break;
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
    case Exit:
      return Step::EndFrame;
    case Restoring:
    default:
      return Step::Done;
  }
}

CSorbeth::Step CSorbeth::StepRunning() {
  bool stop;
  if (!caret_.inserted.empty()) {
    CScriptBlock command = std::move(caret_.inserted.front());
    caret_.inserted.pop_front();
    stop = Execute(std::move(command), false);
  } else {
    const CScriptCache::Commands* commands =
        caret_.file.empty() ? nullptr : scripts_.Find(caret_.file);
    if (commands && caret_.index < commands->size()) {
      const uint32_t index = caret_.index;
      // Command skip ends at the first command never executed before.
      if (readMarks_[caret_.file].insert(index).second) SetCommandSkip(false, false);
      ++caret_.index;
      stop = Execute((*commands)[index], false);
    } else {
      if (Return()) {
        SetState(Exit);
        return Step::EndFrame;
      }
      return Step::Again;
    }
  }
  if (caret_.state == Exit) return Step::EndFrame;
  return stop ? Step::Done : Step::Again;
}

CSorbeth::Step CSorbeth::StepWaiting() {
  CSorbethKeyConfig& keys = keyConfig_;
  if (autoMode_ &&
      keys.IsTriggered(settings_.stopAutoModeByClick ? kAutoModeStopByClick : kAutoModeStop)) {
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

  if (caret_.state != TimedWait) {
    // Key handlers, in ascending key order; one whose jump or call fails lets the next try.
    for (auto it = keyHandlers_.begin(); it != keyHandlers_.end(); ++it) {
      if (!Keys().IsTriggered(it->first)) continue;
      const CScriptBlock handler = it->second;
      if (!RunHandler(handler)) return Step::EndFrame;
    }

    if (settings_.screenDirection != settings_.previousScreenDirection) {
      variables_->SetInt("s.status.screendirection", settings_.screenDirection);
      variables_->SetInt("s.status.screendirectionprevious", settings_.previousScreenDirection);
      settings_.previousScreenDirection = settings_.screenDirection;
      const CScriptBlock handler = eventHandlers_[kEventDirectionChange];
      if (!RunHandler(handler)) return Step::Again;
    }

    if (!settings_.inRclick) {
      if ((settings_.rclickAllowed && keys.IsTriggered(kRclickStart)) ||
          settings_.rclickRequested) {
        settings_.rclickRequested = false;
        if (caret_.file != settings_.rclickFile && !Call(settings_.rclickFile, "")) {
          settings_.inRclick = true;
          settings_.rclickDepth = 0;
          return Step::Again;
        }
      }
    } else if (keys.IsTriggered(kRclickLeave) || settings_.rclickRequested) {
      settings_.rclickRequested = false;
      while (settings_.rclickDepth > 0 && !Return()) {
      }
      Jump(settings_.rclickFile, "leave");
      return Step::Again;
    }

    if ((settings_.hideAllowed && keys.IsTriggered(kHide)) || settings_.hideRequested) {
      settings_.hideRequested = false;
      SetState(Hidden);
      HideMessageWindows();
      return Step::Done;
    }

    if ((settings_.backlogAllowed && keys.IsTriggered(kBacklogOpen)) ||
        settings_.backlogRequested) {
      settings_.backlogRequested = false;
      if (services_.backlog->Open(settings_.backlogLayer)) return Step::Done;
      SetState(Backlog);
      Screen().SetDraggableAll(false);
      for (const std::string& layer : settings_.backlogHideWindows) {
        Screen().FadeLayer(layer, false, kFadeMilliseconds);
      }
      MessageLayers().FinishEffects();
      MessageLayers().CompleteText();
      MessageLayers().StartEffects("hide", false, false);
      MessageLayers().RemoveClickGlyph();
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
    if (CLog::Instance().Mode() != 0 && Keys().IsTriggered(kKeyF5)) {
      DebugReload();
    }
  }

  if (caret_.state == ClickWait) {
    if (keys.IsTriggered(kAdvance) || IsSkipping()) {
      if (MessageLayers().IsTextFinished()) {
        caret_.waitUntil = 0;
        MessageLayers().RemoveClickGlyph();
        SetState(Running);
        return Step::Again;
      }
      MessageLayers().ShowAllText();
      variables_->SetInt("s.clickskip", 1);
    }
    if (MessageLayers().IsTextFinished()) {
      MessageLayers().ShowClickGlyph();
      if (caret_.waitUntil == 0 && autoMode_) {
        caret_.waitUntil = now_ + static_cast<uint32_t>(variables_->GetInt("s.automodewait"));
      }
    }
  }

  if (caret_.waitUntil != 0 && caret_.waitUntil < now_) {
    bool mayEnd = true;
    if (autoMode_) {
      for (const std::string& channel : settings_.autoModeSyncSe) {
        const std::vector<std::string> channels = services_.sound->Channels();
        if (std::find(channels.begin(), channels.end(), channel) != channels.end() &&
            services_.sound->IsChannelPlaying(channel)) {
          mayEnd = false;
          break;
        }
      }
    }
    if (mayEnd) {
      caret_.waitUntil = 0;
      caret_.waitForEffects = caret_.waitForEffectEnd = false;
      MessageLayers().RemoveClickGlyph();
      SetState(Running);
      return Step::Again;
    }
  }

  if ((caret_.waitForEffects && MessageLayers().IsTextFinished()) ||
      (caret_.waitForEffectEnd && MessageLayers().AreEffectsOver())) {
    caret_.waitUntil = 0;
    caret_.waitForEffects = caret_.waitForEffectEnd = false;
    SetState(Running);
    return Step::Again;
  }
  return Step::Done;
}

void CSorbeth::CompleteTransition() {
  if (caret_.state != Transition) return;
  settings_.transitionTween = 0;
  Screen().Flip();
  LeaveSpecialState();
}

CSorbeth::Step CSorbeth::StepTransition() {
  if (!settings_.transitionCuttable) return Step::Done;
  if (!keyConfig_.IsTriggered(kAdvance) && !IsSkipping()) return Step::Done;
  // Finishing the tween runs its completion, which flips and leaves the state.
  if (settings_.transitionTween) FinishTween(settings_.transitionTween);
  CompleteTransition();
  variables_->SetInt("s.clickskip", 1);
  return Step::Again;
}

void CSorbeth::HideMessageWindows() {
  Screen().SetDraggableAll(false);
  for (const std::string& layer : settings_.hideWindows) {
    Screen().FadeLayer(layer, false, kFadeMilliseconds);
  }
  MessageLayers().FinishEffects();
  MessageLayers().CompleteText();
  MessageLayers().StartEffects("hide", false, false);
  MessageLayers().RemoveClickGlyph();
}

void CSorbeth::RestoreMessageWindows(const std::set<std::string>& layers) {
  Screen().SetDraggableAll(true);
  for (const std::string& layer : layers) Screen().FadeLayer(layer, true, kFadeMilliseconds);
  MessageLayers().FinishEffects();
  MessageLayers().StartEffects("show", false, false);
}

CSorbeth::Step CSorbeth::StepHidden() {
  if (keyConfig_.IsTriggered(kShow)) {
    LeaveSpecialState();
    RestoreMessageWindows(settings_.hideWindows);
  }
  return Step::Done;
}

CSorbeth::Step CSorbeth::StepBacklog() {
  bool close = keyConfig_.IsTriggered(kBacklogClose);
  if (!close && keyConfig_.IsTriggered(kBacklogBack)) {
    close = services_.backlog->PageStep(-1);
  } else if (!close && keyConfig_.IsTriggered(kBacklogForward)) {
    close = services_.backlog->PageStep(+1);
  }
  if (close) {
    LeaveSpecialState();
    RestoreMessageWindows(settings_.backlogHideWindows);
    services_.backlog->Close();
  }
  return Step::Done;
}

CSorbeth::Step CSorbeth::StepVideo() {
  IVideoPlayback& video = *services_.video;
  if (!video.IsPlaying()) {
    LeaveSpecialState();
    return Step::Done;
  }
  const int mode = settings_.videoSkipMode;
  if ((mode == 1 && (keyConfig_.IsTriggered(kAdvance) || IsSkipping())) ||
      (mode == 2 && keyConfig_.IsTriggered(kRclickStart))) {
    video.Stop();
    LeaveSpecialState();
    variables_->SetInt("s.clickskip", 1);
  }
  return Step::Done;
}

CSorbeth::Step CSorbeth::StepHttp() {
  if (services_.http->IsFinished()) LeaveSpecialState();
  return Step::Done;
}

void CSorbeth::SetState(int state) {
  if (caret_.state == Restoring) return;
  const int previous = caret_.state;
  caret_.SetState(state);
  if ((state == ClickWait || state == Stopped) && !IsSkipping()) {
    WritePersistent(false);
    // The automatic save of mode 2 is written by the game-save code once it exists.
  }
  if (state == Exit) WritePersistent(true);
  if (state == Hidden) RunEventHandler(kEventHideIn);
  if (state == Backlog) RunEventHandler(kEventBacklogIn);
  if (state == ClickWait) CallLuaHook(settings_.onClickWaitIn, "OnClickWaitIn");
  if (previous == ClickWait && state == Running) {
    CallLuaHook(settings_.onClickWaitOut, "OnClickWaitOut");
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
    case Restoring:
      break;
    default:
      return;
  }
  caret_.state = caret_.previousState;
  std::deque<CScriptBlock> deferred;
  deferred.swap(deferredCommands_);
  for (const CScriptBlock& command : deferred) RunHandler(command);
  if (left == Hidden) RunEventHandler(kEventHideOut);
  if (left == Backlog) RunEventHandler(kEventBacklogOut);
}

void CSorbeth::RunEventHandler(EngineEvent event) {
  const CScriptBlock handler = eventHandlers_[event];
  RunHandler(handler);
}

void CSorbeth::CallLuaHook(std::string& name, const char* hook) {
  if (name.empty()) return;
  std::string error;
  if (services_.lua->Call(name, error)) {
    Log(1, "[Lua] %s -> %s(): %s", Utf8Text{hook}, name, error);
    name.clear();
  }
}

void CSorbeth::SetAutoMode(bool on, bool force) {
  if (on && !force && !autoModeAllowed_) return;
  if (autoMode_ == on) return;
  autoMode_ = on;
  auto indicator = settings_.autoModeIndicator.find(settings_.currentMessageLayer);
  if (indicator != settings_.autoModeIndicator.end() && !indicator->second.empty()) {
    Screen().ShowLayer(indicator->second, on);
  }
  variables_->SetInt("s.status.automode", on ? 1 : 0);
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
