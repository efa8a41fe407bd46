/*
 * Extends the text renderer so that characters made while a link is open are linkable characters,
 * each carrying a hidden white highlight layer. These characters are gathered into the open link
 * when their block is added. UpdateLinks feeds the pointer to every character of every link and
 * turns a link's highlights on or off together when its hover state changes. On a click, it
 * disables all links before running the action. ClearPage drops the links, and Layout and EndLink
 * close the open one.
 */
#include "text/LinkableTextRenderer.h"

#include "anim/Tween.h"
#include "anim/TweenRegistry.h"

namespace sorbeth {
namespace {

// The highlight glows up to half opacity over this time and back, without end.
constexpr int kHighlightAlpha = 128;
constexpr int kHighlightMilliseconds = 500;

}  // namespace

void CLinkableTextRenderer::CLinkableOneChar::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    // Dropping pending flags keeps a click taken just before disabling from firing later.
    clicked_ = pointed_ = false;
  }
}

bool CLinkableTextRenderer::CLinkableOneChar::HitTest(int x, int y) const {
  float localX = 0, localY = 0;
  // The pixel centre is mapped back through the inverse world matrix into the character's local
  // space. The rectangle is one advance wide and spans the highlight's rows.
  GetWorldMatrix().Inverse().Apply(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                   localX, localY);
  return localX >= 0 && localX < static_cast<float>(GetAdvance()) &&
         localY >= static_cast<float>(highlightTop_) &&
         localY < static_cast<float>(highlightTop_ + highlightHeight_);
}

void CLinkableTextRenderer::CLinkableOneChar::Point(int x, int y, bool triggered) {
  // Negative coordinates and characters without a highlight never count as pointed.
  pointed_ = enabled_ && highlight_ && x >= 0 && y >= 0 && HitTest(x, y);
  if (pointed_ && triggered) clicked_ = true;
}

void CLinkableTextRenderer::CLinkableOneChar::SetHighlight(std::shared_ptr<ILayer> highlight,
                                                           int top, int height) {
  highlight_ = std::move(highlight);
  highlightTop_ = top;
  highlightHeight_ = height;
}

void CLinkableTextRenderer::CLinkableOneChar::StartHighlight() {
  if (!highlight_) return;
  // Stopping first keeps repeated starts from stacking tweens on the same alpha.
  highlightTween_.StopTweens();
  std::shared_ptr<IDisplayObject> layer = highlight_;
  auto tween = std::make_unique<TTween<int>>(MakePropertySetter(layer, kTweenAlpha), 0,
                                             kHighlightAlpha, kHighlightMilliseconds);
  tween->SetYoyo(-1);
  highlightTween_.AddTween(RegisterTween(std::move(tween)));
}

void CLinkableTextRenderer::CLinkableOneChar::StopHighlight() {
  highlightTween_.StopTweens();
  if (highlight_) highlight_->SetAlpha(0);
}

void CLinkableTextRenderer::CLinkableOneChar::Visit(const CMatrix2D& world, float alpha,
                                                    bool drawPass) {
  // The highlight is drawn first, and only while visible, so it lies behind the glyph.
  if (highlight_ && highlight_->GetAlpha() > 0) VisitPart(*highlight_, world, alpha, drawPass);
  COneChar::Visit(world, alpha, drawPass);
}

CLinkableTextRenderer::CLinkableTextRenderer(std::shared_ptr<CFontRenderer> font,
                                             std::shared_ptr<ILayerFactory> layerFactory,
                                             std::shared_ptr<ISurfaceFactory> surfaceFactory)
    : CTextRenderer(std::move(font), layerFactory),
      layerFactory_(std::move(layerFactory)),
      surfaceFactory_(std::move(surfaceFactory)) {}

void CLinkableTextRenderer::BeginLink(Action action) {
  // An open link is closed first, so a character never belongs to two links.
  EndLink();
  links_.push_back(std::make_shared<COneLink>(std::move(action)));
  inLink_ = true;
}

bool CLinkableTextRenderer::AddBlock(std::shared_ptr<COneBlock> block) {
  ++addDepth_;
  const bool full = CTextRenderer::AddBlock(block);
  --addDepth_;
  // A full page returns before the characters join the link, and nested calls leave collecting to
  // the outermost one.
  if (full || addDepth_ > 0 || !inLink_ || links_.empty()) return full;
  COneLink& link = *links_.back();
  // Ruby characters join as well, so pointing at the reading text also lights the link.
  for (const auto* row : {&block->GetBase(), &block->GetRuby()}) {
    for (const auto& c : *row) {
      if (auto linkable = std::dynamic_pointer_cast<CLinkableOneChar>(c)) link.AddChar(linkable);
    }
  }
  return false;
}

void CLinkableTextRenderer::ClearPage(const EffectList& out) {
  // The links refer to characters of the page being cleared, so they go first.
  links_.clear();
  inLink_ = false;
  CTextRenderer::ClearPage(out);
}

void CLinkableTextRenderer::Layout() {
  inLink_ = false;
  CTextRenderer::Layout();
}

std::shared_ptr<COneChar> CLinkableTextRenderer::NewChar(int ordinal, bool ruby) {
  // Outside a link, plain characters without a highlight are made.
  if (!inLink_) return CTextRenderer::NewChar(ordinal, ruby);
  return std::make_shared<CLinkableOneChar>(ordinal, ruby);
}

std::shared_ptr<COneChar> CLinkableTextRenderer::CreateChar(int code, bool ruby) {
  std::shared_ptr<COneChar> c = CTextRenderer::CreateChar(code, ruby);
  auto linkable = std::dynamic_pointer_cast<CLinkableOneChar>(c);
  // Characters that are not linkable, have no advance, or lack a factory get no highlight.
  if (!linkable || !layerFactory_ || !surfaceFactory_ || linkable->GetAdvance() <= 0) return c;
  const CProperty& p = GetProperty();
  // Example: size 24, spacemiddle 4 and spacebottom 2 give a base highlight at top -4 that is 30
  // rows tall. Ruby instead starts at -spacetop and is rubysize + spacetop tall.
  const int top = ruby ? -p.spacetop : -p.spacemiddle;
  // The sum is taken in 64 bits, then ClampTextPixels brings it back to int range.
  const int height = ClampTextPixels(ruby ? int64_t{p.rubysize} + p.spacetop
                                          : int64_t{p.size} + p.spacemiddle + p.spacebottom);
  if (height <= 0) return c;
  std::shared_ptr<ISurface> surface = surfaceFactory_->Create();
  // A nonzero Init result means failure: the character stays linkable but has no highlight, so it
  // can never be pointed at.
  if (surface->Init(linkable->GetAdvance(), height, ISurface::PIXEL_A8R8G8B8, 0)) return c;
  surface->Fill(static_cast<int>(0xFFFFFFFFu));
  std::shared_ptr<ILayer> highlight = layerFactory_->Create();
  highlight->SetImage(std::move(surface));
  highlight->SetTop(top);
  // Alpha 0 hides the highlight until StartHighlight, and Visit skips it while it stays at zero.
  highlight->SetAlpha(0);
  linkable->SetHighlight(std::move(highlight), top, height);
  return c;
}

bool CLinkableTextRenderer::UpdateLinks(int x, int y, bool triggered) {
  // The action may clear the page: keep the links alive until the walk is over.
  const std::vector<std::shared_ptr<COneLink>> links = links_;
  for (const auto& link : links) {
    bool clicked = false, pointed = false;
    for (const auto& c : link->GetChars()) {
      c->Point(x, y, triggered);
      // TakeClicked runs before the ||, so every character's click flag is consumed, even after a
      // click has been found.
      clicked = c->TakeClicked() || clicked;
      pointed = pointed || c->IsPointed();
    }
    if (clicked) {
      // Disabling happens before the action, so an action that enables links again keeps them
      // enabled. The return right after leaves later links unsampled for this call.
      DisableLinks();
      for (const auto& c : link->GetChars()) c->StopHighlight();
      link->SetHovered(false);
      if (link->GetAction()) link->GetAction()();
      return true;
    }
    // Highlights change only on hover transitions, so the tween is not restarted every frame.
    if (pointed && !link->IsHovered()) {
      for (const auto& c : link->GetChars()) c->StartHighlight();
      link->SetHovered(true);
    } else if (!pointed && link->IsHovered()) {
      for (const auto& c : link->GetChars()) c->StopHighlight();
      link->SetHovered(false);
    }
  }
  return false;
}

void CLinkableTextRenderer::SetLinksEnabled(bool enabled) {
  // Reaches every character of every link on the page.
  for (const auto& link : links_) {
    for (const auto& c : link->GetChars()) c->SetEnabled(enabled);
  }
}

}  // namespace sorbeth
