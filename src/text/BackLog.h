// The backlog: the text pages the reader has seen, kept as the scenario elements that built them
// (text, line breaks, font changes, ruby, voice marks) with the text styles in force when each
// page began, so that a page can be shown again by replaying it into a message layer. Voiced
// passages come back as links that play their voice again. Paging backwards and forwards plays
// the four page-turn effect lists the scenario sets.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/TextTweenInfo.h"
#include "base/Serializable.h"
#include "script/ScriptBlock.h"
#include "text/FontProperty.h"

namespace sorbeth {

class CLinkableTextRenderer;

class CBackLog : public ISerializable {
 public:
  using FontStack = std::deque<CFontProperty>;
  using Page = std::vector<CScriptBlock>;
  using EffectList = std::vector<CTextTweenInfo>;
  // Down-in, down-out, up-in, up-out: the lists of the text-effect types "backlog_down_in" ...
  using EffectLists = std::array<EffectList, 4>;
  // Runs a scenario element as the engine runs commands, in replay mode (a voice mark's link).
  using ElementRunner = std::function<void(const CScriptBlock&)>;

  // A page beyond this many drops the oldest.
  static constexpr size_t kMaxPages = 101;

  // Record keys.
  static constexpr int kKeyPageFonts = 1;
  static constexpr int kKeyPages = 2;
  static constexpr int kKeyDownIn = 3;
  static constexpr int kKeyDownOut = 4;
  static constexpr int kKeyUpIn = 5;
  static constexpr int kKeyUpOut = 6;

  // The page-turn lists are the scenario's (the text-effect tag fills them); the backlog plays
  // and saves them where they are. Without `effects` it keeps lists of its own.
  CBackLog();
  explicit CBackLog(EffectLists& effects);
  CBackLog(const CBackLog&) = delete;
  CBackLog& operator=(const CBackLog&) = delete;

  // Stores a finished page: `elements` as the page record holds them, `pageStart` the font stack
  // in force when the page began, `includeFont` whether the font tags stay in the page, and a
  // non-empty `annotation` is given to every text element. A page without text is not stored.
  void AddPage(const FontStack& pageStart, const Page& elements, bool includeFont,
               const std::string& annotation);
  // Drops every page (an open backlog closes first).
  void Clear();

  size_t GetPageCount() const { return pages_.size(); }
  // Page `index`, 0 the oldest kept; the index must be below GetPageCount.
  const Page& GetPage(size_t index) const { return pages_[index]; }
  const FontStack& GetPageFonts(size_t index) const { return pageFonts_[index]; }
  EffectLists& Effects() { return *effects_; }

  void SetElementRunner(ElementRunner runner) { runner_ = std::move(runner); }

  // Replays a page into `renderer`, starting from the newest style of `fonts` (or the renderer's
  // own style when `fonts` is empty).
  void RenderPage(const FontStack& fonts, const Page& elements,
                  const std::shared_ptr<CLinkableTextRenderer>& renderer);
  // Shows the newest page in `renderer`; true when there is no page or no renderer.
  bool Open(std::shared_ptr<CLinkableTextRenderer> renderer);
  // One page towards the older pages (`up`) or the newer ones (`down`); true at the end: when
  // the backlog is not open, or when moving down from the newest page.
  bool Navigate(bool up, bool down);
  // Clears the page shown with the up-out effects and forgets the renderer.
  void Close();
  bool IsOpen() const { return renderer_ != nullptr; }
  // The page shown while open.
  int CurrentPage() const { return current_; }

  void Serialize(CRecordStream& out) const override;
  void Deserialize(CRecordStream& in) override;

 private:
  enum EffectSlot { kDownIn, kDownOut, kUpIn, kUpOut };

  void ShowPage(int index, EffectSlot out, EffectSlot in);
  void PushStyle(CLinkableTextRenderer& renderer, const CScriptBlock& element, bool replace);
  void PopStyle(CLinkableTextRenderer& renderer);

  std::deque<FontStack> pageFonts_;
  std::deque<Page> pages_;
  EffectLists ownEffects_;
  EffectLists* effects_;
  ElementRunner runner_;
  std::shared_ptr<CLinkableTextRenderer> renderer_;
  CFontProperty ownStyle_;  // the style of the layer the backlog shows in

  // The replay of one page.
  bool inRuby_ = false;
  std::string rubyBase_;
  std::string rubyText_;
  FontStack working_;

  int current_ = 0;
};

}  // namespace sorbeth
