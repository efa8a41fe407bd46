/*
 * Passes the update and draw passes down through laid-out text: a line visits its blocks and icon,
 * a block its ruby row, base row and icon, a character its glyph layer, each with the same world
 * matrix and alpha. Lines and blocks keep running sizes as blocks are added and removed, and
 * COneLine::Finish places the blocks once a line is complete.
 */
#include "text/TextParts.h"

#include <algorithm>
#include <cmath>

namespace sorbeth {

void COneChar::Visit(const CMatrix2D& world, float alpha, bool drawPass) {
  if (layer_) VisitPart(*layer_, world, alpha, drawPass);
}

void CPlacedIcon::Visit(const CMatrix2D& world, float alpha, bool drawPass) const {
  if (!object) return;
  CMatrix2D at = world;
  // The translation goes to a copy, so the holder's matrix is unchanged for the parts visited
  // after the icon.
  at.Translate(static_cast<float>(x), static_cast<float>(y));
  CTextNode::VisitPart(*object, at, alpha, drawPass);
}

void COneBlock::CaptureEntire(const CTextProperty& property) {
  entireAlpha_ = property.entirealpha;
  entireXScale_ = property.entirexscale;
  entireYScale_ = property.entireyscale;
  entireRotate_ = property.entirerotate;
  style_ = property.style;
}

int COneBlock::GetLastAdvance() const {
  if (!base_.empty()) return base_.back()->GetAdvance();
  return ruby_.empty() ? 0 : ruby_.back()->GetAdvance();
}

void COneBlock::Visit(const CMatrix2D& world, float alpha, bool drawPass) {
  for (const auto* row : {&ruby_, &base_}) {
    for (const Char& c : *row) VisitPart(*c, world, alpha, drawPass);
  }
  icon_.Visit(world, alpha, drawPass);
}

void COneLine::AddBlock(Block block) {
  width_ += block->GetWidth();
  height_ = std::max(height_, block->GetHeight());
  blocks_.push_back(std::move(block));
}

COneLine::Block COneLine::RemoveLastBlock() {
  Block last = std::move(blocks_.back());
  blocks_.pop_back();
  width_ -= last->GetWidth();
  height_ = 0;
  // A maximum cannot be undone by subtraction, so the height is found again from the remaining
  // blocks.
  for (const Block& b : blocks_) height_ = std::max(height_, b->GetHeight());
  return last;
}

void COneLine::Finish(const CTextProperty& property) {
  int align = property.align;
  // With one block there is no gap to divide the room into, and with none there is nothing to
  // place.
  if (align == kAlignEqualize && blocks_.size() < 2) align = kAlignLeft;
  // Example: width 640 and blocks 100, 150 and 150 wide leave 240, so each of the two gaps is 120
  // and the lefts are 0, 220 and 490; 490 + 150 = 640.
  if (align == kAlignEqualize) {
    // The gaps spread the free room evenly; the last block ends at the right edge.
    const double gap =
        static_cast<double>(property.width - width_) / static_cast<double>(blocks_.size() - 1);
    double position = 0;
    for (const Block& b : blocks_) {
      b->SetLeft(static_cast<int>(std::floor(position)));
      position += b->GetWidth() + gap;
    }
  } else {
    int x = 0;
    // Example: 400 pixels of blocks centred in 640 start at 120; a line wider than the area gets a
    // negative start.
    if (align == kAlignCenter) x = (property.width - width_) / 2;
    if (align == kAlignRight) x = property.width - width_;
    for (const Block& b : blocks_) {
      b->SetLeft(x);
      x += b->GetWidth();
    }
  }
  if (blocks_.empty()) height_ = property.LinePitch();
  // Each block's bottom sits on the line's bottom, so shorter blocks move down.
  for (const Block& b : blocks_) b->SetTop(height_ - b->GetHeight());
  // The lines turn about the text area's origin: characters run down, lines stack leftwards.
  SetRotate(property.vertical ? 90 : 0);
}

void COneLine::Visit(const CMatrix2D& world, float alpha, bool drawPass) {
  for (const Block& b : blocks_) VisitPart(*b, world, alpha, drawPass);
  icon_.Visit(world, alpha, drawPass);
}

}  // namespace sorbeth
