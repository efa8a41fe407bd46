// The backlog tags: `backlog` (its settings, the window picture of the current message layer,
// emptying it) and `writebacklog` (whether `rp` stores pages).
#include "engine/Sorbeth.h"
#include "script/TagAttributes.h"
#include "tags/backlog/BacklogModule.h"
#include "tags/display/ScreenModule.h"
#include "tags/text/MessageModule.h"

namespace sorbeth {

class CBacklogModule::CTags {
 public:
  explicit CTags(CBacklogModule& module) : m_(module), e_(module.Engine()) {}

  static void Register(CBacklogModule& module) {
    auto g = std::make_shared<CTags>(module);
    CTagRegistry& r = module.Engine().Registry();
    r.Register("backlog", g, &CTags::Backlog);
    r.Register("writebacklog", g, &CTags::WriteBacklog);
  }

  // allow, includefont, messagelayer, layer, hide, clear.
  bool Backlog(CScriptBlock& command, bool) {
    CWindowRules& rules = e_.WindowRules();
    CSettings& settings = m_.Settings();
    ApplySwitch(command, "allow", rules.backlogAllowed);
    if (command.Has("includefont")) settings.includeFont = FlagValue(command, "includefont");
    if (command.Has("messagelayer")) {
      rules.backlogLayer = command.Get("messagelayer");
      CMessageModule* messages = m_.Messages();
      if (messages && !messages->FindLayer(rules.backlogLayer)) {
        // Made as `chgmsg` would make it, then the current layer is selected again.
        const std::string current = messages->CurrentName();
        messages->SelectLayer(rules.backlogLayer, 0);
        messages->SelectLayer(current, 0);
      }
    }
    const std::string& current = e_.CurrentMessageLayer();
    if (command.Has("layer")) {
      settings.windowLayers[current] = CIconInfo(true, command.Get("layer"));
    } else {
      settings.windowLayers.erase(current);
    }
    if (command.Has("hide")) {
      const std::vector<std::string> names = SplitList(command.Get("hide"));
      rules.backlogHideWindows = std::set<std::string>(names.begin(), names.end());
    }
    if (command.Has("clear") && FlagValue(command, "clear")) m_.Backlog().Clear();
    return false;
  }

  // A bare `writebacklog` stops recording; `mode` other than "0" resumes it.
  bool WriteBacklog(CScriptBlock& command, bool) {
    m_.Settings().record = command.Has("mode") && FlagValue(command, "mode");
    return false;
  }

 private:
  CBacklogModule& m_;
  CSorbeth& e_;
};

void CBacklogModule::RegisterTags(CSorbeth& engine) {
  engine_ = &engine;
  messages_ = engine.Find<CMessageModule>();
  screen_ = engine.Find<CScreenModule>();
  MakeBacklog();
  if (messages_) {
    messages_->SetPageTaker(
        [this](const CScriptBlock& rp, const CBackLog::FontStack& start,
               const std::vector<CScriptBlock>& elements) { TakePage(rp, start, elements); });
  }
  CTags::Register(*this);
}

}  // namespace sorbeth
