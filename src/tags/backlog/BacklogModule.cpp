#include "tags/backlog/BacklogModule.h"

#include "anim/Tween.h"
#include "anim/TweenRegistry.h"
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "tags/display/ScreenModule.h"
#include "tags/text/MessageModule.h"

namespace sorbeth {

CBacklogModule::CBacklogModule() = default;

CBacklogModule::~CBacklogModule() {
  // The message layers outlive this module (they were added before it).
  if (messages_) messages_->SetPageTaker(nullptr);
}

void CBacklogModule::MakeBacklog() {
  // The page turns are the `scetween` lists of the screen, so that the tag fills what plays.
  CBackLog::EffectLists& effects = screen_ ? screen_->TextEffects().BacklogLists() : ownEffects_;
  backlog_ = std::make_unique<CBackLog>(effects);
  CSorbeth* engine = engine_;
  backlog_->SetElementRunner([engine](const CScriptBlock& element) {
    // A click that a layer's handler took this frame does not play the voice as well.
    if (engine->TakePointerEvent(true)) engine->Execute(element, true);
  });
}

void CBacklogModule::Boot() {
  ++openings_;
  if (backlog_) {
    backlog_->Close();
    backlog_->Clear();
  }
  settings_ = CSettings();
  // The engine resets the other settings it keeps; the hide list is the backlog's.
  if (engine_) engine_->WindowRules().backlogHideWindows.clear();
  windowFade_.StopTweens();
  shownWindow_.clear();
  windowAlpha_.clear();
}

void CBacklogModule::TakePage(const CScriptBlock& rp, const CBackLog::FontStack& start,
                              const std::vector<CScriptBlock>& elements) {
  // The tag's own attribute decides for its page; without it, `writebacklog` does.
  const bool store = rp.Has("backlog") ? rp.Get("backlog") != "0" : settings_.record;
  if (!store) return;
  backlog_->AddPage(start, elements, settings_.includeFont,
                    engine_->Variables().GetString("s.backlog.annotation"));
}

// --- game saves -----------------------------------------------------------------------------

void CBacklogModule::Save(CRecordStream& record, const CGameSaveOptions& options) const {
  const CWindowRules& rules = engine_->WindowRules();
  record.Write(kKeyAllowed, rules.backlogAllowed);
  record.Write(kKeyWindowLayers, settings_.windowLayers);
  if (options.includeBacklog) record.Write(kKeyPages, *backlog_);
  record.Write(kKeyHideList, rules.backlogHideWindows);
  record.Write(kKeyRecording, settings_.record);
  record.Write(kKeyIncludeFont, settings_.includeFont);
  record.Write(kKeyMessageLayer, rules.backlogLayer);
}

void CBacklogModule::Load(CRecordStream& record) {
  ++openings_;
  backlog_->Close();
  MakeBacklog();
  record.Read(kKeyPages, *backlog_);
  CWindowRules& rules = engine_->WindowRules();
  record.Read(kKeyAllowed, rules.backlogAllowed);
  record.Read(kKeyWindowLayers, settings_.windowLayers);
  record.Read(kKeyHideList, rules.backlogHideWindows);
  record.Read(kKeyRecording, settings_.record);
  record.Read(kKeyIncludeFont, settings_.includeFont);
  record.Read(kKeyMessageLayer, rules.backlogLayer);
}

void CBacklogModule::Check(CRecordStream& record) const {
  CBackLog pages;
  record.Read(kKeyPages, pages);
  CWindowRules rules;
  record.Read(kKeyAllowed, rules.backlogAllowed);
  record.Read(kKeyHideList, rules.backlogHideWindows);
  record.Read(kKeyMessageLayer, rules.backlogLayer);
  CSettings settings;
  record.Read(kKeyWindowLayers, settings.windowLayers);
  record.Read(kKeyRecording, settings.record);
  record.Read(kKeyIncludeFont, settings.includeFont);
}

// --- the backlog on screen ------------------------------------------------------------------

bool CBacklogModule::Open(const std::string& layer) {
  CMessageModule::CMessageLayer* shown = messages_ ? messages_->FindLayer(layer) : nullptr;
  if (!shown || backlog_->GetPageCount() == 0) return true;
  // The message windows hide right after this, which finishes the running effects of every
  // layer: the page comes in at the start of the next frame, so that its own effects play.
  std::shared_ptr<CLinkableTextRenderer> renderer = shown->renderer;
  const uint32_t opening = ++openings_;
  engine_->Defer([this, renderer, opening] {
    if (opening == openings_) backlog_->Open(renderer);
  });
  auto window = settings_.windowLayers.find(engine_->CurrentMessageLayer());
  if (window != settings_.windowLayers.end() && window->second.enabled &&
      !window->second.layer.empty()) {
    FadeWindow(window->second.layer, true);
  }
  return false;
}

bool CBacklogModule::PageStep(int direction) {
  return backlog_->Navigate(direction<0, direction> 0);
}

void CBacklogModule::Close() {
  ++openings_;
  if (!shownWindow_.empty()) FadeWindow(shownWindow_, false);
  backlog_->Close();
}

void CBacklogModule::FadeWindow(std::string layer, bool fadeIn) {
  windowFade_.StopTweens();
  shownWindow_ = fadeIn ? layer : std::string();
  if (!screen_) return;
  CSorbethLayer::Ptr node = screen_->Context().FindLayer(layer);
  if (!node) return;
  int from = node->GetAlpha(), to = 0;
  if (fadeIn) {
    // The layer's own opacity, unless a fade-out of the backlog left it transparent.
    to = node->GetAlpha();
    auto own = windowAlpha_.find(layer);
    if (to == 0 && own != windowAlpha_.end()) to = own->second;
    windowAlpha_[layer] = to;
    from = 0;
    node->SetAlpha(0);
    node->SetVisible(true);
  }
  windowFade_.AddTween(RegisterTween(std::make_unique<TTween<int>>(
      MakePropertySetter<CSorbethLayer>(node, kTweenAlpha), from, to, kFadeMilliseconds)));
}

// --- questions of the scripts ---------------------------------------------------------------

int CBacklogModule::GetPageCount() {
  return static_cast<int>(backlog_->GetPageCount());
}

bool CBacklogModule::GetPageCommands(int page, bool allFont, std::vector<CScriptBlock>& commands) {
  if (page < 0 || static_cast<size_t>(page) >= backlog_->GetPageCount()) return true;
  const auto index = static_cast<size_t>(page);
  commands.clear();
  if (allFont) {
    for (const CFontProperty& font : backlog_->GetPageFonts(index)) {
      commands.push_back(font.ToCommand());
    }
  }
  const CBackLog::Page& elements = backlog_->GetPage(index);
  commands.insert(commands.end(), elements.begin(), elements.end());
  return false;
}

}  // namespace sorbeth
