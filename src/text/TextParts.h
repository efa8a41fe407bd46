// The pieces of laid-out text: a character (one drawable layer showing its glyph image), a block
// (a character or a Latin word with its ruby, the unit of line breaking), and a line. Lines are
// the text renderer's children, blocks the lines' children, characters the blocks' children; the
// per-character and whole-text effects animate their display properties.
#pragma once

#include <memory>
#include <vector>

#include "display/DisplayObject.h"
#include "display/Layer.h"
#include "text/TextProperty.h"

namespace sorbeth {

enum KinsokuClass : int {
  kKinsokuNone = 0,
  kNoLineStart = 1,  // may not begin a line
  kNoLineEnd = 2,    // may not end a line
};

// A display object whose update and draw passes visit its parts alike.
class CTextNode : public CDisplayObject {
 protected:
  virtual void Visit(const CMatrix2D& world, float alpha, bool drawPass) = 0;
  void OnUpdate(const CMatrix2D& world, float alpha, int) override { Visit(world, alpha, false); }
  void OnDraw(const CMatrix2D& world, float alpha, int) override { Visit(world, alpha, true); }
  // `part` in the pass under way.
  static void VisitPart(IDisplayObject& part, const CMatrix2D& world, float alpha, bool drawPass) {
    if (drawPass) {
      part.Draw(world, alpha);
    } else {
      part.Update(world, alpha);
    }
  }

  friend struct CPlacedIcon;
};

class COneChar : public CTextNode {
 public:
  COneChar(int ordinal, bool ruby) : ordinal_(ordinal), ruby_(ruby) {}

  // The character's number on its page, in the order characters were made.
  int GetOrdinal() const { return ordinal_; }
  bool IsRuby() const { return ruby_; }
  // Glyph width plus the kerning; 0 for a character without a glyph.
  int GetAdvance() const { return advance_; }
  void SetAdvance(int advance) { advance_ = advance; }
  // The layer showing the glyph; null for a character without a glyph (it draws nothing).
  const std::shared_ptr<ILayer>& GetLayer() const { return layer_; }
  void SetLayer(std::shared_ptr<ILayer> layer) { layer_ = std::move(layer); }
  bool HasGlyph() const { return layer_ != nullptr; }

 protected:
  void Visit(const CMatrix2D& world, float alpha, bool drawPass) override;

 private:
  int ordinal_;
  bool ruby_;
  int advance_ = 0;
  std::shared_ptr<ILayer> layer_;
};

// A display object drawn at an offset inside its holder: the click-wait icon.
struct CPlacedIcon {
  std::shared_ptr<IDisplayObject> object;
  int x = 0;
  int y = 0;

  void Visit(const CMatrix2D& world, float alpha, bool drawPass) const;
};

class COneBlock : public CTextNode {
 public:
  using Char = std::shared_ptr<COneChar>;

  // `firstOrdinal`: the page's character count when the block was begun.
  explicit COneBlock(int firstOrdinal) : firstOrdinal_(firstOrdinal) {}

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  void SetSize(int width, int height) { width_ = width, height_ = height; }
  KinsokuClass GetKinsokuClass() const { return kinsoku_; }
  void SetKinsokuClass(KinsokuClass kinsoku) { kinsoku_ = kinsoku; }

  // The whole-text values and the style in force when the block was made.
  void CaptureEntire(const CTextProperty& property);
  int GetEntireAlpha() const { return entireAlpha_; }
  int GetEntireXScale() const { return entireXScale_; }
  int GetEntireYScale() const { return entireYScale_; }
  int GetEntireRotate() const { return entireRotate_; }
  int GetStyle() const { return style_; }

  void AddBase(Char c) { base_.push_back(std::move(c)); }
  void AddRuby(Char c) { ruby_.push_back(std::move(c)); }
  const std::vector<Char>& GetBase() const { return base_; }
  const std::vector<Char>& GetRuby() const { return ruby_; }
  // The ordinal of the first base character (of the first character made for the block when it
  // has no base).
  int GetFirstOrdinal() const {
    return base_.empty() ? firstOrdinal_ : base_.front()->GetOrdinal();
  }
  // The advance of the block's last character (base, else ruby); 0 for an empty block.
  int GetLastAdvance() const;

  // The icon at (x, y) of the block; a null object removes it.
  void SetIcon(std::shared_ptr<IDisplayObject> icon, int x, int y) {
    icon_ = {std::move(icon), x, y};
  }
  const CPlacedIcon& GetIcon() const { return icon_; }

 protected:
  // Ruby first, then the base, then the icon.
  void Visit(const CMatrix2D& world, float alpha, bool drawPass) override;

 private:
  int firstOrdinal_;
  int width_ = 0;
  int height_ = 0;
  KinsokuClass kinsoku_ = kKinsokuNone;
  int entireAlpha_ = 255;
  int entireXScale_ = kScaleOne;
  int entireYScale_ = kScaleOne;
  int entireRotate_ = 0;
  int style_ = 0;
  std::vector<Char> base_;
  std::vector<Char> ruby_;
  CPlacedIcon icon_;
};

class COneLine : public CTextNode {
 public:
  using Block = std::shared_ptr<COneBlock>;

  // Sum of the blocks' widths.
  int GetWidth() const override { return width_; }
  // Tallest block; a finished empty line has the line pitch, an unfinished one 0.
  int GetHeight() const override { return height_; }
  bool IsEmpty() const { return blocks_.empty(); }
  size_t GetBlockCount() const { return blocks_.size(); }
  const std::vector<Block>& GetBlocks() const { return blocks_; }

  void AddBlock(Block block);
  // Takes the last block out (the line must not be empty).
  Block RemoveLastBlock();
  // Aligns the blocks within the text area's width, sets the height of an empty line, puts every
  // block on the line's bottom and turns the line for vertical writing.
  void Finish(const CTextProperty& property);

  // The icon at the line's origin; a null object removes it.
  void SetIcon(std::shared_ptr<IDisplayObject> icon) { icon_ = {std::move(icon), 0, 0}; }
  const CPlacedIcon& GetIcon() const { return icon_; }

 protected:
  // The blocks, then the icon.
  void Visit(const CMatrix2D& world, float alpha, bool drawPass) override;

 private:
  std::vector<Block> blocks_;
  int width_ = 0;
  int height_ = 0;
  CPlacedIcon icon_;
};

}  // namespace sorbeth
