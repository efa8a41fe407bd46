#include "text/BackLog.h"

#include <algorithm>

#include "anim/TextTweenRecord.h"
#include "base/RecordStream.h"
#include "text/LinkableTextRenderer.h"

namespace sorbeth {

namespace {

bool IsTag(const CScriptBlock& element, const char* name) {
  return element.kind == CScriptBlock::Tag && element.name == name;
}

bool IsFontElement(const CScriptBlock& element) {
  return IsTag(element, "font") || IsTag(element, "/font") || IsTag(element, "fontinit");
}

// A `font` with stack "0" replaces the newest style instead of adding one, as on the page.
bool ReplacesStyle(const CScriptBlock& element) {
  return element.Get("stack") == "0";
}

// How many of the styles in force before the page its `/font` tags return to.
size_t OuterStylesClosed(const CBackLog::Page& elements) {
  size_t depth = 0, closed = 0;
  for (const CScriptBlock& element : elements) {
    if (IsTag(element, "font") && !ReplacesStyle(element)) {
      ++depth;
    } else if (IsTag(element, "/font")) {
      if (depth > 0) {
        --depth;
      } else {
        ++closed;
      }
    }
  }
  return closed;
}

}  // namespace

CBackLog::CBackLog() : effects_(&ownEffects_) {}

CBackLog::CBackLog(EffectLists& effects) : effects_(&effects) {}

void CBackLog::AddPage(const FontStack& pageStart, const Page& elements, bool includeFont,
                       const std::string& annotation) {
  const bool hasText = std::any_of(elements.begin(), elements.end(), [](const CScriptBlock& e) {
    return e.kind == CScriptBlock::Text;
  });
  if (!hasText) return;
  while (pages_.size() >= kMaxPages) {
    pages_.pop_front();
    pageFonts_.pop_front();
    if (current_ > 0) --current_;
  }

  pageFonts_.emplace_back();
  if (includeFont) {
    pages_.push_back(elements);
    // Only the styles the page returns to are kept, the newest last: the replay starts from the
    // newest and each `/font` that closes an earlier page's style steps back to the one below.
    if (!pageStart.empty()) {
      const size_t kept = std::min(OuterStylesClosed(elements) + 1, pageStart.size());
      pageFonts_.back().assign(pageStart.end() - static_cast<std::ptrdiff_t>(kept),
                               pageStart.end());
    }
  } else {
    Page page;
    page.reserve(elements.size());
    std::copy_if(elements.begin(), elements.end(), std::back_inserter(page),
                 [](const CScriptBlock& e) { return !IsFontElement(e); });
    pages_.push_back(std::move(page));
  }

  if (annotation.empty()) return;
  for (CScriptBlock& element : pages_.back()) {
    if (element.kind == CScriptBlock::Text) element.attributes["annotation"] = annotation;
  }
}

void CBackLog::Clear() {
  pages_.clear();
  pageFonts_.clear();
  current_ = 0;
}

// --- showing pages --------------------------------------------------------------------------

void CBackLog::PushStyle(CLinkableTextRenderer& renderer, const CScriptBlock& element,
                         bool replace) {
  CFontProperty property(renderer.GetProperty());
  property.SetFromAttributes(element.attributes);
  renderer.SetProperty(property);
  if (replace && !working_.empty()) {
    working_.back() = property;
  } else {
    working_.push_back(property);
  }
}

void CBackLog::PopStyle(CLinkableTextRenderer& renderer) {
  if (working_.size() > 1) working_.pop_back();
  renderer.SetProperty(working_.back());
}

void CBackLog::RenderPage(const FontStack& fonts, const Page& elements,
                          const std::shared_ptr<CLinkableTextRenderer>& renderer) {
  if (!renderer) return;
  CLinkableTextRenderer& text = *renderer;
  if (!fonts.empty()) {
    text.SetProperty(fonts.back());
    working_ = fonts;
  } else {
    // A page kept without its fonts shows in the layer's own style; `/font` and `/voice` come
    // back to it.
    working_ = {CFontProperty(text.GetProperty())};
  }
  inRuby_ = false;
  rubyBase_.clear();
  rubyText_.clear();

  for (const CScriptBlock& element : elements) {
    if (element.kind == CScriptBlock::Text) {
      if (inRuby_) {
        rubyBase_ += element.name;
      } else {
        text.Print(element.name);
      }
      continue;
    }
    if (element.kind != CScriptBlock::Tag) continue;
    const std::string& name = element.name;
    if (name == "rt") {
      text.NewLine();
    } else if (name == "font") {
      PushStyle(text, element, ReplacesStyle(element));
    } else if (name == "/font") {
      PopStyle(text);
    } else if (name == "ruby") {
      if (inRuby_) continue;
      inRuby_ = true;
      rubyBase_.clear();
      rubyText_ = element.Get("text");
    } else if (name == "/ruby") {
      if (!inRuby_) continue;
      inRuby_ = false;
      text.PrintUnit(rubyBase_, rubyText_);
    } else if (name == "voice") {
      // The voice mark may colour its passage; a click on the passage plays the voice again.
      PushStyle(text, element, false);
      std::weak_ptr<CLinkableTextRenderer> shown = renderer;
      text.BeginLink([runner = runner_, voice = element, shown] {
        if (runner) runner(voice);
        // The click disabled the page's links; the other voices stay playable.
        if (auto links = shown.lock()) links->EnableLinks();
      });
    } else if (name == "/voice") {
      text.EndLink();
      PopStyle(text);
    }
  }
  text.FinishInEffects();
}

bool CBackLog::Open(std::shared_ptr<CLinkableTextRenderer> renderer) {
  if (pages_.empty() || !renderer) return true;
  renderer_ = std::move(renderer);
  // Pages replay their styles into the layer; it gets its own back for every page and at the end.
  ownStyle_ = CFontProperty(renderer_->GetProperty());
  // Whatever the layer still shows goes at once; the newest page takes its place.
  renderer_->ClearPage();
  current_ = static_cast<int>(pages_.size()) - 1;
  RenderPage(pageFonts_[current_], pages_[current_], renderer_);
  renderer_->StartInEffects((*effects_)[kDownIn], true);
  return false;
}

void CBackLog::ShowPage(int index, EffectSlot out, EffectSlot in) {
  renderer_->ClearPage((*effects_)[out]);
  renderer_->SetProperty(ownStyle_);
  current_ = index;
  RenderPage(pageFonts_[current_], pages_[current_], renderer_);
  renderer_->StartInEffects((*effects_)[in], true);
}

bool CBackLog::Navigate(bool up, bool down) {
  // The pages may have been cleared while the backlog was open: there is nothing to move to.
  if (!renderer_ || pages_.empty()) return true;
  const int newest = static_cast<int>(pages_.size()) - 1;
  current_ = std::clamp(current_, 0, newest);
  if (up) {
    if (current_ > 0) ShowPage(current_ - 1, kDownOut, kDownIn);
    return false;
  }
  if (down) {
    if (current_ >= newest) return true;
    ShowPage(current_ + 1, kUpOut, kUpIn);
  }
  return false;
}

void CBackLog::Close() {
  if (renderer_) {
    renderer_->ClearPage((*effects_)[kUpOut]);
    renderer_->SetProperty(ownStyle_);
  }
  renderer_.reset();
  current_ = 0;
}

// --- the record -----------------------------------------------------------------------------

void CBackLog::Serialize(CRecordStream& out) const {
  out.Write(kKeyPageFonts, pageFonts_);
  out.Write(kKeyPages, pages_);
  for (int slot = kDownIn; slot <= kUpOut; ++slot) {
    WriteTextTweenList(out, kKeyDownIn + slot, (*effects_)[slot]);
  }
}

void CBackLog::Deserialize(CRecordStream& in) {
  in.Read(kKeyPageFonts, pageFonts_);
  in.Read(kKeyPages, pages_);
  // A damaged record may hold more pages than are ever kept, or a style list per page that does
  // not match: every page gets one (empty when missing), and only the newest pages stay.
  pageFonts_.resize(pages_.size());
  while (pages_.size() > kMaxPages) {
    pages_.pop_front();
    pageFonts_.pop_front();
  }
  current_ = 0;
  for (int slot = kDownIn; slot <= kUpOut; ++slot) {
    ReadTextTweenList(in, kKeyDownIn + slot, (*effects_)[slot]);
  }
}

}  // namespace sorbeth
