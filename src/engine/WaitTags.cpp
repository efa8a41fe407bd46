// The tags that start waits or change the waiting rules: @, stop, wait, automode, skip, hide, exec.
#include "engine/EngineTags.h"
#include "engine/Sorbeth.h"
#include "engine/TagAttributes.h"

namespace sorbeth {

// Splits at each comma and keeps empty items, e.g. "a,,b" gives "a", "", "b" and "a," gives "a",
// ""; only empty text gives no items. The last substr runs to the end, since npos minus start
// still covers the rest.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

namespace {

class CWaitTags {
 public:
  explicit CWaitTags(CSorbeth& engine) : e_(engine) {}

  static void Register(CSorbeth& engine) {
    // The registered handlers share the one group and keep it alive; the group holds the engine by
    // reference, so the engine must outlive the registry's handlers.
    auto g = std::make_shared<CWaitTags>(engine);
    CTagRegistry& r = engine.Registry();
    r.Register("@", g, &CWaitTags::ClickWait);
    r.Register("stop", g, &CWaitTags::Stop);
    r.Register("wait", g, &CWaitTags::Wait);
    r.Register("automode", g, &CWaitTags::AutoMode);
    r.Register("skip", g, &CWaitTags::Skip);
    r.Register("hide", g, &CWaitTags::Hide);
    r.Register("exec", g, &CWaitTags::Exec);
  }

  bool ClickWait(CScriptBlock&, bool) {
    e_.MessageLayers().StartEffects("in", e_.IsSkipping(), true);
    e_.SetState(sorbeth::ClickWait);
    // Returning true ends command execution for this frame, leaving the wait to the state machine.
    return true;
  }

  bool Stop(CScriptBlock&, bool) {
    e_.MessageLayers().StartEffects("in", e_.IsSkipping(), true);
    e_.SetState(Stopped);
    if (e_.Settings().stopAutoModeByStop) e_.SetAutoMode(false, false);
    return true;
  }

  bool Wait(CScriptBlock& command, bool) {
    const int input = AttrInt(command, "input");
    // With input 2, skipping passes over the whole wait and the next command runs in the same
    // frame.
    if (input == 2 && e_.IsSkipping()) return false;
    CCaret& caret = e_.Caret();
    switch (AttrInt(command, "scenario")) {
      case 0:
        // Scenario 0 waits for a fixed time, e.g. now 5000 and time 800 give 5800; 1 waits until
        // the text is finished, 2 until the message effects end.
        caret.waitUntil = e_.Now() + static_cast<uint32_t>(AttrInt(command, "time"));
        e_.MessageLayers().StartEffects("in", e_.IsSkipping(), false);
        break;
      case 1:
        caret.waitForEffects = true;
        e_.MessageLayers().StartEffects("in", false, false);
        break;
      case 2:
        caret.waitForEffectEnd = true;
        break;
      default:
        break;
    }
    // Input 1 waits for a click, with any timer or effect wait still ending it; otherwise only the
    // timer or effects end the wait.
    if (input == 1) {
      caret.inputWait = true;
      e_.SetState(sorbeth::ClickWait);
    } else {
      e_.SetState(TimedWait);
    }
    return true;
  }

  bool AutoMode(CScriptBlock& command, bool) {
    CSorbeth::CSettings& s = e_.Settings();
    if (command.Has("layer")) {
      // Settings are per current message layer; a missing layer attribute drops the indicator of
      // that layer.
      s.autoModeIndicator[s.currentMessageLayer] = command.Get("layer");
    } else {
      s.autoModeIndicator.erase(s.currentMessageLayer);
    }
    if (command.Has("stopbyclick")) s.stopAutoModeByClick = FlagValue(command, "stopbyclick");
    if (command.Has("stopbystop")) s.stopAutoModeByStop = FlagValue(command, "stopbystop");
    if (command.Has("syncse")) s.autoModeSyncSe = SplitList(command.Get("syncse"));
    const std::string& allow = command.Get("allow");
    // Only exactly "0" or "1" changes the permission; any other value, or none, leaves it as it
    // was.
    if (allow == "0") e_.SetAutoModeAllowed(false);
    if (allow == "1") e_.SetAutoModeAllowed(true);
    return false;
  }

  bool Skip(CScriptBlock& command, bool) {
    const std::string& allow = command.Get("allow");
    if (allow == "0") e_.SetSkipAllowed(false);
    if (allow == "1") e_.SetSkipAllowed(true);
    return false;
  }

  bool Hide(CScriptBlock& command, bool) {
    CSorbeth::CSettings& s = e_.Settings();
    ApplySwitch(command, "allow", s.hideAllowed);
    if (command.Has("window")) {
      const std::vector<std::string> windows = SplitList(command.Get("window"));
      s.hideWindows = std::set<std::string>(windows.begin(), windows.end());
    }
    return false;
  }

  // Requests are served in a later waiting frame, so the tag always ends the frame.
  bool Exec(CScriptBlock& command, bool) {
    CSorbeth::CSettings& s = e_.Settings();
    const std::string& what = command.Get("command");
    if (what == "rclick") {
      s.rclickRequested = true;
    } else if (what == "automode") {
      e_.SetAutoMode(true, true);
    } else if (what == "skip") {
      // Toggles command skip, forcing it on even when skip is not allowed.
      e_.SetCommandSkip(!e_.CommandSkip(), true);
    } else if (what == "hide") {
      s.hideRequested = true;
    } else if (what == "backlog") {
      s.backlogRequested = true;
    } else if (what == "fullscreen") {
      // Full screen changes at once; only the first three choices are left as requests.
      e_.Host().ToggleFullScreen();
    }
    return true;
  }

 private:
  CSorbeth& e_;
};

}  // namespace

void RegisterWaitTags(CSorbeth& engine) {
  CWaitTags::Register(engine);
}

}  // namespace sorbeth
