// The text of one message layer as a display object. Scenario text arrives as encoded strings;
// the renderer cuts them into units (a multi-byte character, a Latin word, a single byte), makes
// each unit (with optional ruby) a block of characters, fills lines within the text area, breaks
// them by the Japanese line-breaking rules (no line starts with closing punctuation, none ends
// with an opening bracket, punctuation may hang past the line end), aligns them, and reports
// when the page is full. It also plays the appearance and disappearance effects of the
// characters and keeps the previous page while it fades out.
//
// Layout is lazy: adding text only marks the renderer, and the next update or draw positions
// the lines.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "anim/TextTweenInfo.h"
#include "anim/TweenBinding.h"
#include "display/DisplayObject.h"
#include "graphics/GraphicRenderer.h"
#include "text/FontRenderer.h"
#include "text/Kinsoku.h"
#include "text/TextParts.h"
#include "text/TextProperty.h"

namespace sorbeth {

class CTextRenderer : public CTextNode {
 public:
  using CProperty = CTextProperty;
  using CTweenInfo = CTextTweenInfo;
  using COneLine = sorbeth::COneLine;
  using COneBlock = sorbeth::COneBlock;
  using COneChar = sorbeth::COneChar;
  using EffectList = std::vector<CTweenInfo>;

  // The results of Print and PrintUnit besides the character count.
  static constexpr int kUnitTooWide = -1;  // a unit wider than the text area
  static constexpr int kPageFull = -2;
  // The longest Latin word taken as one unit, in bytes.
  static constexpr size_t kMaxUnitBytes = 1023;

  // The delay ordinals of the characters and blocks an effect acts on, in the order the lines
  // and blocks are walked.
  struct CEffectOrder {
    std::vector<int> base;
    std::vector<double> ruby;
    std::vector<int> blocks;
  };

  CTextRenderer(std::shared_ptr<CFontRenderer> font, std::shared_ptr<ILayerFactory> layerFactory);
  ~CTextRenderer() override;

  const CProperty& GetProperty() const { return property_; }
  // Takes effect for the text added from now on (and the next layout).
  void SetProperty(const CProperty& property);
  const std::shared_ptr<CFontRenderer>& GetFont() const { return font_; }
  // Seeds the shuffling of effects whose record asks for random order.
  void SetRandomSeed(uint32_t seed) { random_.seed(seed); }

  // --- line-breaking sets ---------------------------------------------------------------------
  // Copies both sets; an empty one takes its default for the current encoding.
  virtual void SetProhibit(const KinsokuSet& head, const KinsokuSet& foot);
  virtual void ResetProhibit() { SetProhibit({}, {}); }
  const KinsokuSet& GetNoLineStart() const { return noLineStart_; }
  const KinsokuSet& GetNoLineEnd() const { return noLineEnd_; }
  virtual int GetEncoding() const { return encoding_; }
  // Also the font's encoding; both line-breaking sets return to their defaults.
  virtual void SetEncoding(int encoding);

  // --- text -------------------------------------------------------------------------------------
  // Places a block; true when the page is full (the block is dropped).
  virtual bool AddBlock(std::shared_ptr<COneBlock> block);
  // Prints `text` unit by unit. Returns the page's character count, or kUnitTooWide / kPageFull
  // with `failedAt` (when given) set to the byte where the unit that failed begins; the units
  // after it are not printed.
  virtual int Print(std::string_view text, size_t* failedAt);
  int Print(std::string_view text) { return Print(text, nullptr); }
  // One block of `base` with `ruby` above it; a base beginning with a line feed is a new line.
  virtual int PrintUnit(std::string_view base, std::string_view ruby);
  virtual void NewLine();
  // Starts a new page. With disappearance effects the old page stays and fades by them while the
  // new one fills; it is dropped at the next ClearPage.
  virtual void ClearPage(const EffectList& out);
  void ClearPage() { ClearPage({}); }

  // --- effects ----------------------------------------------------------------------------------
  // Starts appearance effects on the characters added since the last start (`continuation`) or
  // on the whole page. The characters start one after another: each record's delay is per
  // character ordinal. With no records the text shows at once.
  virtual void StartInEffects(const EffectList& effects, bool continuation);
  // Every running appearance effect jumps to its end.
  virtual void StopInEffects() { inEffects_.FinishTweens(); }
  virtual void FinishInEffects();
  virtual bool InEffectsDone() const { return !inEffects_.IsBusy(); }
  virtual bool OutEffectsDone() const { return !outEffects_.IsBusy(); }

  // --- where the text stands ---------------------------------------------------------------------
  virtual int GetLineIndex() const { return lineIndex_; }
  virtual int GetBlockCount() const { return static_cast<int>(CurrentLine().GetBlockCount()); }
  virtual int GetMaxLineWidth() const;
  virtual int GetCurrentBottom() const { return finishedHeight_ + CurrentLine().GetHeight(); }
  int GetCharCount() const { return charCount_; }
  bool IsLaidOut() const { return laidOut_; }
  const std::vector<std::shared_ptr<COneLine>>& GetLines() const { return lines_; }
  const std::vector<std::shared_ptr<COneLine>>& GetFadingLines() const { return fadingLines_; }

  // Puts the click-wait icon after the last character: at the end of the current line when it
  // fits, otherwise at the start of the next line. A null icon removes it.
  virtual void SetIcon(std::shared_ptr<IDisplayObject> icon);

  // --- factories and layout -----------------------------------------------------------------
  virtual std::shared_ptr<COneLine> CreateLine() { return std::make_shared<COneLine>(); }
  virtual std::shared_ptr<COneBlock> CreateBlock(std::string_view base, std::string_view ruby);
  virtual std::shared_ptr<COneChar> CreateChar(int code, bool ruby);
  // Positions the lines and gives every block the whole-text pivot and transform.
  virtual void Layout();
  // The delay ordinals of the blocks whose first base character has an ordinal of at least
  // `first`.
  virtual CEffectOrder BuildEffectOrder(int first) const;

 protected:
  void Traverse(const CMatrix2D& parent, float parentAlpha, bool drawPass) override;
  // The fading page's lines, then the current page's.
  void Visit(const CMatrix2D& world, float alpha, bool drawPass) override;

  COneLine& CurrentLine() const { return *lines_[lineIndex_]; }
  CProperty& MutableProperty() { return property_; }

 private:
  // Selects the face, size and style words on the font unless they already are selected.
  void SelectFont(const std::string& face, uint8_t size);
  // Finishes the current line and opens the next one.
  void BreakLine();
  // The finished lines' heights again, after a finished line changed.
  void RecountFinishedHeight();
  // Whether a line begun after the current one could not take blocks of `height`.
  bool NextLineOverflows(int height) const;
  // Starts `effect` on `lines`' blocks from `first`, binding the tweens to `tweens`.
  void StartEffect(const CTweenInfo& effect, const CEffectOrder& order, int first,
                   const std::vector<std::shared_ptr<COneLine>>& lines, CTweenBinding& tweens);
  std::shared_ptr<CFontRenderer> font_;
  std::shared_ptr<ILayerFactory> layerFactory_;
  CProperty property_;
  KinsokuSet noLineStart_;
  KinsokuSet noLineEnd_;
  TextEncoding encoding_ = kShiftJis;
  bool laidOut_ = false;
  bool skipKinsokuOnce_ = false;
  bool reflowing_ = false;
  int lineIndex_ = 0;
  int finishedHeight_ = 0;
  int charCount_ = 0;
  int animatedCount_ = 0;
  std::vector<std::shared_ptr<COneLine>> lines_;
  std::vector<std::shared_ptr<COneLine>> fadingLines_;
  CTweenBinding inEffects_;
  CTweenBinding outEffects_;
  std::mt19937 random_;
};

}  // namespace sorbeth
