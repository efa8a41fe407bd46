// The tags that start waits or change the waiting rules: @, stop, wait, automode, skip, hide, exec.
#include "engine/Sorbeth.h"
#include "script/TagAttributes.h"
#include "tags/engine/EngineTags.h"

namespace sorbeth {

namespace {

// Holds the handlers of the seven wait tags. Register makes one instance per call and registers
// it, shared, under every tag name, so all the handlers act on the same engine reference.
class CWaitTags {
 public:
  explicit CWaitTags(CSorbeth& engine) : e_(engine) {}

  static void Register(CSorbeth& engine) {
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

  // Returns true, so the frame ends here and the interpreter stays in the click-wait state. The
  // "in" effects start skipped when the engine is skipping.
  bool ClickWait(CScriptBlock&, bool) {
    e_.StartEffects("in", e_.IsSkipping(), true);
    e_.SetState(sorbeth::ClickWait);
    return true;
  }

  bool Stop(CScriptBlock&, bool) {
    e_.StartEffects("in", e_.IsSkipping(), true);
    e_.SetState(Stopped);
    // Auto mode is left only when the rules say that stop ends it; otherwise it carries on past
    // the stop.
    if (e_.AutoModeRules().stopByStop) e_.SetAutoMode(false, false);
    return true;
  }

  bool Wait(CScriptBlock& command, bool) {
    const int input = AttrInt(command, "input");
    // With input 2 the wait is dropped while skipping, and returning false lets the script go on
    // in the same frame.
    if (input == 2 && e_.IsSkipping()) return false;
    CCaret& caret = e_.Caret();
    switch (AttrInt(command, "scenario")) {
      case 0:
        // A timer wait: at Now() 10000 with time=500, the caret waits until 10500.
        caret.waitUntil = e_.Now() + static_cast<uint32_t>(AttrInt(command, "time"));
        e_.StartEffects("in", e_.IsSkipping(), false);
        break;
      case 1:
        caret.waitForEffects = true;
        e_.StartEffects("in", false, false);
        break;
      case 2:
        caret.waitForEffectEnd = true;
        break;
      // Any other scenario sets no wait condition, yet the state below is still set.
      default:
        break;
    }
    // Only input 1 waits for a click. Any other input value, including 2 when not skipping, waits
    // in TimedWait.
    if (input == 1) {
      caret.inputWait = true;
      e_.SetState(sorbeth::ClickWait);
    } else {
      e_.SetState(TimedWait);
    }
    return true;
  }

  bool AutoMode(CScriptBlock& command, bool) {
    CAutoModeRules& rules = e_.AutoModeRules();
    const std::string& layer = e_.CurrentMessageLayer();
    CAutoModeRules::CIndicator& indicator = rules.indicators[layer];
    // An absent layer attribute switches the indicator of the current message layer off.
    indicator.on = command.Has("layer");
    if (indicator.on) indicator.layer = command.Get("layer");
    if (command.Has("stopbyclick")) rules.stopByClick = FlagValue(command, "stopbyclick");
    if (command.Has("stopbystop")) rules.stopByStop = FlagValue(command, "stopbystop");
    if (command.Has("syncse")) rules.syncSe = SplitList(command.Get("syncse"));
    // Only "0" and "1" change the permission; any other value leaves it as it is, and the tag
    // never waits.
    const std::string& allow = command.Get("allow");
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
    CWindowRules& rules = e_.WindowRules();
    ApplySwitch(command, "allow", rules.hideAllowed);
    if (command.Has("window")) {
      const std::vector<std::string> windows = SplitList(command.Get("window"));
      // The list replaces the previous set, and repeated names collapse into one entry.
      rules.hideWindows = std::set<std::string>(windows.begin(), windows.end());
    }
    return false;
  }

  // Requests are served in a later waiting frame, so the tag always ends the frame.
  bool Exec(CScriptBlock& command, bool) {
    CUserRequests& requests = e_.Requests();
    const std::string& what = command.Get("command");
    // An unknown command does nothing, yet the frame still ends.
    if (what == "rclick") {
      requests.rightClick = true;
    } else if (what == "automode") {
      e_.SetAutoMode(true, true);
    } else if (what == "skip") {
      // Each exec skip flips command skip, so two in a row leave it as it was.
      e_.SetCommandSkip(!e_.CommandSkip(), true);
    } else if (what == "hide") {
      requests.hide = true;
    } else if (what == "backlog") {
      requests.backlog = true;
    } else if (what == "fullscreen") {
      e_.ToggleFullScreen();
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
