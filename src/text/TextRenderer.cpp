/*
 * Lays out game-encoded text into lines of blocks of glyph characters. Print cuts the text into
 * units, PrintUnit makes each a block through CreateBlock and CreateChar, and AddBlock puts the
 * block on the current line, breaking lines and applying the kinsoku rules until the page is full.
 * Along this path charCount_ numbers characters in the order made, lineIndex_ names the current
 * line, finishedHeight_ sums the heights of the lines before it, and laidOut_ tells Traverse to
 * run Layout again.
 */
#include "text/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "base/TextEncoding.h"
#include "text/CharCode.h"

namespace sorbeth {
namespace {

bool IsAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

CTextRenderer::CTextRenderer(std::shared_ptr<CFontRenderer> font,
                             std::shared_ptr<ILayerFactory> layerFactory)
    : font_(std::move(font)), layerFactory_(std::move(layerFactory)) {
  // An empty current line exists from the start, so CurrentLine always has a line to return.
  lines_.push_back(CreateLine());
  SetEncoding(kShiftJis);
}

CTextRenderer::~CTextRenderer() = default;

void CTextRenderer::SetProperty(const CProperty& property) {
  // Only blocks made after this call capture the new values; Layout, which the cleared flag
  // reruns, reads the area and pivot from it.
  property_ = property;
  laidOut_ = false;
}

void CTextRenderer::SetProhibit(const KinsokuSet& head, const KinsokuSet& foot) {
  // An empty set stands for the defaults of the encoding in force at this call.
  noLineStart_ = head.empty() ? DefaultNoLineStart(encoding_) : head;
  noLineEnd_ = foot.empty() ? DefaultNoLineEnd(encoding_) : foot;
}

void CTextRenderer::SetEncoding(int encoding) {
  encoding_ = static_cast<TextEncoding>(encoding);
  if (font_) font_->SetEncoding(encoding);
  ResetProhibit();
}

int CTextRenderer::Print(std::string_view text, size_t* failedAt) {
  size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length = 1;
    // Units: a multibyte character whole, a run of ASCII letters up to kMaxUnitBytes, or any other
    // single byte. Example: "Hi, yo" gives "Hi", ",", " " and "yo".
    if (IsLeadByte(encoding_, lead)) {
      length = CharacterLengthAt(encoding_, text, pos);
    } else if (IsAsciiLetter(lead)) {
      // A Latin word is one unit, so that it never breaks inside.
      while (length < kMaxUnitBytes && pos + length < text.size() &&
             IsAsciiLetter(static_cast<unsigned char>(text[pos + length]))) {
        ++length;
      }
    }
    const int result = PrintUnit(text.substr(pos, length), {});
    if (result == kUnitTooWide || result == kPageFull) {
      // The units before this one stay laid out; failedAt lets the caller resume from the unit not
      // placed.
      if (failedAt) *failedAt = pos;
      return result;
    }
    pos += length;
  }
  return charCount_;
}

int CTextRenderer::PrintUnit(std::string_view base, std::string_view ruby) {
  if (!base.empty() && base[0] == '\n') {
    NewLine();
    return charCount_;
  }
  const int before = charCount_;
  std::shared_ptr<COneBlock> block = CreateBlock(base, ruby);
  if (block->GetWidth() > property_.width) {
    // A block wider than the text area would not fit even on an empty line; the ordinals its
    // characters took are given back.
    charCount_ = before;
    return kUnitTooWide;
  }
  if (AddBlock(std::move(block))) {
    // No ordinal is lost: the block's characters are made again on the next page.
    charCount_ = before;
    return kPageFull;
  }
  return charCount_;
}

void CTextRenderer::SelectFont(const std::string& face, uint8_t size) {
  if (!font_) return;
  const int style = property_.style;
  const bool bold = style & kStyleBold, italic = style & kStyleItalic;
  const bool underline = style & kStyleUnderline, strikeout = style & kStyleStrikeout;
  if (font_->GetFace() != face || font_->GetSize() != size || font_->IsBold() != bold ||
      font_->IsItalic() != italic || font_->IsUnderline() != underline ||
      font_->IsStrikeout() != strikeout) {
    // Reselected only when face, size or a style flag changed; shadow and outline are set on every
    // call.
    font_->SelectFont(face, CFontRenderer::kShiftJisCharset, size, bold, italic, underline,
                      strikeout);
  }
  font_->SetShadow(style & kStyleShadow);
  font_->SetOutline(style & kStyleOutline);
}

std::shared_ptr<COneChar> CTextRenderer::CreateChar(int code, bool ruby) {
  // The ordinal is taken before any glyph is rendered, so a character without a glyph still uses a
  // number.
  std::shared_ptr<COneChar> c = NewChar(charCount_++, ruby);
  c->SetAlpha(property_.alpha);
  c->SetXScale(property_.xscale);
  c->SetYScale(property_.yscale);
  c->SetRotate(property_.rotate);
  if (!font_ || !layerFactory_) return c;
  const CClippedSurface glyph = font_->RenderGlyph(static_cast<uint16_t>(code), property_.color,
                                                   property_.shadowcolor, property_.outlinecolor);
  // Without a glyph there is no layer and the advance stays 0, so the character takes no room in
  // its row.
  if (glyph.IsEmpty()) return c;
  std::shared_ptr<ILayer> layer = layerFactory_->Create();
  layer->SetImage(glyph.page);
  layer->SetClip(glyph.rect);
  layer->SetLayerMode(property_.layermode);
  const int width = glyph.rect.GetWidth(), height = glyph.rect.GetHeight();
  c->SetLayer(std::move(layer));
  // The centre anchor makes the per-character scale and rotation turn each glyph about its middle.
  c->SetAnchorX(width / 2);
  c->SetAnchorY(height / 2);
  c->SetLayerMode(property_.layermode);
  if (property_.vertical && !font_->DrawsVerticalForms()) {
    c->SetVerticalForm(GetVerticalForm(CharCodeToUnicode(static_cast<uint16_t>(code), encoding_)),
                       width, height);
  }
  c->SetAdvance(
      ClampTextPixels(int64_t{width} + (ruby ? property_.rubykerning : property_.kerning)));
  return c;
}

namespace {

// Places `row` at cumulative advances from 0, or spread over `room` extra pixels with equal
// gaps at both ends and between the characters.
void PlaceRow(const std::vector<std::shared_ptr<COneChar>>& row, int y, int room) {
  // Example: room 12 over two characters advancing 24 gives gap 4, lefts 4 and 32, and the row
  // ends at 60, 12 past its 48. Without room the characters start at 0 with no gaps.
  const double gap = room > 0 ? static_cast<double>(room) / static_cast<double>(row.size() + 1) : 0;
  double position = gap;
  for (const auto& c : row) {
    c->SetLeft(static_cast<int>(std::floor(position)));
    c->SetTop(y);
    position += c->GetAdvance() + gap;
  }
}

}  // namespace

std::shared_ptr<COneBlock> CTextRenderer::CreateBlock(std::string_view base,
                                                      std::string_view ruby) {
  auto block = std::make_shared<COneBlock>(charCount_);
  block->CaptureEntire(property_);
  // NewLine sets this flag, so the first block after an explicit break gets no kinsoku class and
  // is neither hung back nor carried down.
  if (skipKinsokuOnce_) {
    skipKinsokuOnce_ = false;
  } else if (!base.empty() && CharacterLengthAt(encoding_, base, 0) == base.size()) {
    const std::string character(base);
    // Only a unit of exactly one character is classed, never a Latin word; a character in both
    // sets ends up kNoLineEnd, set second.
    if (noLineStart_.count(character)) block->SetKinsokuClass(kNoLineStart);
    if (noLineEnd_.count(character)) block->SetKinsokuClass(kNoLineEnd);
  }
  int baseSum = 0, rubySum = 0;
  auto fill = [&](std::string_view text, bool isRuby, int& sum) {
    for (size_t pos = 0; pos < text.size();) {
      const size_t length = CharacterLengthAt(encoding_, text, pos);
      const int code = font_ ? font_->GetCharCode(text.substr(pos, length)) : 0;
      std::shared_ptr<COneChar> c = CreateChar(code, isRuby);
      sum = ClampTextPixels(int64_t{sum} + c->GetAdvance());
      if (isRuby) {
        block->AddRuby(std::move(c));
      } else {
        block->AddBase(std::move(c));
      }
      pos += length;
    }
  };
  if (!base.empty()) {
    SelectFont(property_.face, property_.size);
    fill(base, false, baseSum);
  }
  if (!ruby.empty()) {
    SelectFont(property_.rubyface, property_.rubysize);
    fill(ruby, true, rubySum);
  }
  // The rows' widths without the trailing kerning decide which row is spread over the other.
  const int baseWidth =
      block->GetBase().empty() ? 0 : ClampTextPixels(int64_t{baseSum} - property_.kerning);
  const int rubyWidth =
      block->GetRuby().empty() ? 0 : ClampTextPixels(int64_t{rubySum} - property_.rubykerning);
  const int shadow = (property_.style & kStyleShadow) ? 1 : 0;
  const int outline = (property_.style & kStyleOutline) ? 2 : 0;
  // The ruby row begins at spacetop; the base row starts below it, past rubysize and spacemiddle,
  // plus 1 for a shadow and 2 for an outline.
  const int baseY = ClampTextPixels(int64_t{property_.rubysize} + property_.spacetop +
                                    property_.spacemiddle + shadow + outline);
  const int rubyY = property_.spacetop;
  // Example: a base of two characters advancing 26 with kerning 2 sums 52, width 50; a ruby of
  // three advancing 10 sums 30. The ruby row is spread over 20 extra pixels at lefts 5, 20 and 35,
  // and the block is 52 wide.
  PlaceRow(block->GetBase(), baseY, baseWidth < rubyWidth ? rubyWidth - baseWidth : 0);
  PlaceRow(block->GetRuby(), rubyY, rubyWidth < baseWidth ? baseWidth - rubyWidth : 0);
  // The wider row's sum, trailing kerning included, is the block's width; the height is always the
  // line pitch.
  block->SetSize(baseWidth < rubyWidth ? rubySum : baseSum, property_.LinePitch());
  return block;
}

bool CTextRenderer::NextLineOverflows(int height) const {
  // Called before the current line is broken, so the current line counts here as finished.
  return property_.height < finishedHeight_ + CurrentLine().GetHeight() + height;
}

void CTextRenderer::RecountFinishedHeight() {
  finishedHeight_ = 0;
  // Needed after lines are rejoined or pulled from, since elsewhere finishedHeight_ is only added
  // to.
  for (int i = 0; i < lineIndex_; ++i) finishedHeight_ += lines_[i]->GetHeight();
}

void CTextRenderer::BreakLine() {
  COneLine& line = CurrentLine();
  // The page height is not tested here; the next block added tests it.
  line.Finish(property_);
  finishedHeight_ += line.GetHeight();
  ++lineIndex_;
  lines_.push_back(CreateLine());
}

bool CTextRenderer::AddBlock(std::shared_ptr<COneBlock> block) {
  // True means the page is full and the block was not placed.
  laidOut_ = false;
  COneLine& line = CurrentLine();
  if (property_.width < line.GetWidth() + block->GetWidth()) {
    // Opening brackets at the line's end go down with the block. Not when the new line would
    // not fit on the page: the page then ends here, and carried blocks would be lost with it.
    std::vector<std::shared_ptr<COneBlock>> carry;
    int tallest = block->GetHeight();
    const auto& blocks = line.GetBlocks();
    // The loop stops at the line's first block, so a line of opening brackets still keeps one.
    for (size_t i = blocks.size(); i >= 2 && blocks[i - 1]->GetKinsokuClass() == kNoLineEnd; --i) {
      tallest = std::max(tallest, blocks[i - 1]->GetHeight());
    }
    if (!NextLineOverflows(tallest)) {
      while (line.GetBlockCount() >= 2 &&
             line.GetBlocks().back()->GetKinsokuClass() == kNoLineEnd) {
        // Inserted at the front, the carried blocks keep their order.
        carry.insert(carry.begin(), line.RemoveLastBlock());
      }
    }
    BreakLine();
    // Each carried block and then the new one go through AddBlock again, which tests the new
    // line's width and the page height for them.
    for (auto& carried : carry) AddBlock(std::move(carried));
    return AddBlock(std::move(block));
  }
  if (property_.height < finishedHeight_ + block->GetHeight()) return true;
  if (line.IsEmpty() && block->GetKinsokuClass() == kNoLineStart && lineIndex_ > 0) {
    COneLine& previous = *lines_[lineIndex_ - 1];
    // The punctuation is appended only to a line within the area, and may then stand past its end.
    if (property_.hung && !reflowing_ && previous.GetWidth() != 0 &&
        property_.width >= previous.GetWidth()) {
      // The punctuation hangs past the end of the previous line, which becomes current again;
      // the empty line made for the block goes.
      previous.AddBlock(std::move(block));
      previous.Finish(property_);
      lines_.pop_back();
      --lineIndex_;
      RecountFinishedHeight();
      return false;
    }
    if (previous.GetBlockCount() > 1 &&
        property_.height >= finishedHeight_ + previous.GetBlocks().back()->GetHeight()) {
      // The previous line's last block comes down to begin this line before the punctuation.
      reflowing_ = true;
      AddBlock(previous.RemoveLastBlock());
      lines_[lineIndex_ - 1]->Finish(property_);  // looked up again: the lines may have moved
      RecountFinishedHeight();
      return AddBlock(std::move(block));
    }
  }
  reflowing_ = false;
  line.AddBlock(std::move(block));
  return false;
}

void CTextRenderer::NewLine() {
  laidOut_ = false;
  skipKinsokuOnce_ = true;
  // An explicit new line is always taken; the next block tests the page height.
  BreakLine();
}

int CTextRenderer::GetMaxLineWidth() const {
  int widest = 0;
  for (int i = 0; i <= lineIndex_; ++i) widest = std::max(widest, lines_[i]->GetWidth());
  return widest;
}

void CTextRenderer::SetIcon(std::shared_ptr<IDisplayObject> icon) {
  for (const auto& line : lines_) {
    // Every line and block loses its icon first, so only one icon is shown.
    line->SetIcon(nullptr);
    for (const auto& block : line->GetBlocks()) block->SetIcon(nullptr, 0, 0);
  }
  if (!icon) return;
  COneLine& line = CurrentLine();
  if (line.IsEmpty()) {
    line.SetIcon(std::move(icon));
    return;
  }
  // With hanging allowed the icon may stand past the right edge, so a line within the width
  // suffices; otherwise icon and line together must fit.
  const bool fits = property_.hung ? property_.width >= line.GetWidth()
                                   : icon->GetWidth() + line.GetWidth() <= property_.width;
  if (fits) {
    COneBlock& last = *line.GetBlocks().back();
    last.SetIcon(std::move(icon), last.GetWidth(), 0);
  } else {
    COneBlock& first = *line.GetBlocks().front();
    // The icon goes below the first block, at the start of the next row.
    first.SetIcon(std::move(icon), 0, first.GetHeight());
  }
}

void CTextRenderer::Layout() {
  // An empty current line stays unfinished with height 0 and adds nothing to the offsets.
  if (!CurrentLine().IsEmpty()) CurrentLine().Finish(property_);
  // Every line starts at the text area's origin below the lines before it; a vertical line turns
  // about that origin (see COneLine::Finish), so its first column ends at x = left and later
  // columns stack to the left of it.
  int offset = 0, widest = 0;
  for (const auto& line : lines_) {
    line->SetLeft(property_.left);
    line->SetTop(property_.top + offset);
    widest = std::max(widest, line->GetWidth());
    offset += line->GetHeight();
  }
  if (property_.anchorcenter) {
    property_.entireanchory = offset / 2;
    if (property_.align == kAlignLeft) {
      property_.entireanchorx = widest / 2;
    } else if (property_.align == kAlignRight) {
      property_.entireanchorx = property_.width - widest / 2;
    } else {
      property_.entireanchorx = property_.width / 2;
    }
  }
  // Every line turns about the text area's origin, every block about the whole text's pivot, so
  // that the whole-text transform can be animated block by block.
  for (const auto& line : lines_) {
    const int lineX = line->GetLeft(), lineY = line->GetTop();
    // The line's anchor is the area origin seen from the line, so its vertical turn happens about
    // that origin.
    line->SetAnchorX(property_.left - lineX);
    line->SetAnchorY(property_.top - lineY);
    for (const auto& block : line->GetBlocks()) {
      // The pivot seen from the block, so the whole-text scale and rotation given to each block
      // turn all blocks about one point.
      block->SetAnchorX(property_.entireanchorx - block->GetLeft());
      block->SetAnchorY(property_.entireanchory + property_.top - lineY - block->GetTop());
      // Each block takes the values it captured, so blocks made under different settings keep
      // their own.
      block->SetAlpha(block->GetEntireAlpha());
      block->SetXScale(block->GetEntireXScale());
      block->SetYScale(block->GetEntireYScale());
      block->SetRotate(block->GetEntireRotate());
    }
  }
  laidOut_ = true;
}

void CTextRenderer::Traverse(const CMatrix2D& parent, float parentAlpha, bool drawPass) {
  // Layout runs once per batch of changes, right before the traversal that needs it.
  if (!laidOut_) Layout();
  CDisplayObject::Traverse(parent, parentAlpha, drawPass);
}

void CTextRenderer::Visit(const CMatrix2D& world, float alpha, bool drawPass) {
  // Fading lines are visited first, so the current text is drawn over them.
  for (const auto* lines : {&fadingLines_, &lines_}) {
    for (const auto& line : *lines) VisitPart(*line, world, alpha, drawPass);
  }
}

}  // namespace sorbeth
