/*
 * Keeps the named message layers, each a text renderer that is either drawn here as a free window
 * or wrapped in a node of the layer tree, and follows which one is current through the engine's
 * current-layer name. Printing, effect sets and new pages act on the current layer, while effect
 * waits, updates and link handling cover every layer. Per-layer font stacks and page starts go
 * with each page record to the page taker at `rp`. The click-wait glyph is either a tree layer
 * shown in place or drawn at the end of the text through a proxy.
 */
#include "tags/text/MessageModule.h"

#include "anim/TextEffectSets.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "tags/display/ScreenModule.h"
#include "tags/text/TextModule.h"

namespace sorbeth {

namespace {

constexpr const char* kBacklogLayer = "backlog";

}  // namespace

// The click-wait glyph that follows the text: the glyph's layer stays in the layer tree, hidden,
// and is drawn from here at the end of the text, offset by the stored position. Its own tweens
// (a blinking glyph) keep running on it.
class CMessageModule::CGlyphProxy : public CTextNode {
 public:
  CGlyphProxy(CSorbethLayer::Ptr node, int left, int top)
      : node_(std::move(node)), left_(left), top_(top) {}
  const CSorbethLayer::Ptr& Node() const { return node_; }
  int GetWidth() const override { return node_->GetWidth(); }
  int GetHeight() const override { return node_->GetHeight(); }

 protected:
  // The tree node stays hidden, so the tree itself never draws it. Here it is made visible and
  // moved to the stored offset only for this visit, under the world matrix the renderer passes at
  // the text end. Its own position and visibility are then put back, so the tree and its tweens
  // see it unchanged.
  void Visit(const CMatrix2D& world, float alpha, bool drawPass) override {
    const int left = node_->GetLeft(), top = node_->GetTop();
    node_->SetVisible(true);
    node_->SetLeft(left_);
    node_->SetTop(top_);
    VisitPart(*node_, world, alpha, drawPass);
    node_->SetLeft(left);
    node_->SetTop(top);
    node_->SetVisible(false);
  }

 private:
  CSorbethLayer::Ptr node_;
  int left_;
  int top_;
};

CMessageModule::CMessageModule() = default;

CMessageModule::~CMessageModule() = default;

// HideGlyph runs before layers_ is cleared because it removes the glyph icon from every layer's
// renderer. The loop makes "backlog" and then the unnamed layer, so the unnamed layer ends up
// current, and each gets the freshly reset default font.
void CMessageModule::Boot() {
  HideGlyph();
  layers_.clear();
  layerStack_.clear();
  defaultFont_ = CFontProperty();
  fontStacks_.clear();
  glyphs_.clear();
  pageStarts_.clear();
  ruby_ = CRubyCapture();
  for (const char* name : {kBacklogLayer, ""}) {
    SelectLayer(name, 0);
    InitFonts(name);
  }
}

CMessageModule::CMessageLayer* CMessageModule::FindLayer(const std::string& name) {
  auto it = layers_.find(name);
  return it == layers_.end() ? nullptr : it->second.get();
}

// Returns a layer even when the current name has none, so callers can always dereference the
// result.
CMessageModule::CMessageLayer& CMessageModule::Current() {
  CMessageLayer* layer = FindLayer(CurrentName());
  if (!layer) {
    // Only before the first boot: the empty layer is made on demand.
    SelectLayer(CurrentName(), 0);
    layer = FindLayer(CurrentName());
  }
  return *layer;
}

const std::string& CMessageModule::CurrentName() const {
  return engine_->CurrentMessageLayer();
}

void CMessageModule::PutInTree(const std::string& name, CMessageLayer& layer, bool layered) {
  // Nothing changes without a screen or when the layer is already where it was asked to be.
  if (!screen_ || layer.layered == layered) return;
  CSorbethLayer::Ptr root = screen_->Context().GetRoot();
  if (layered) {
    // The node that wraps the renderer is made once and kept, so taking a layer out and putting it
    // back reuses the same node.
    if (!layer.node) {
      layer.node = CSorbethLayer::MakeWrappedNode(layer.renderer);
      layer.node->SetDirectMode(true);
    }
    root->SetChild(name, layer.node);
  } else if (root->FindLayer(name) == layer.node) {
    root->SetChild(name, nullptr);
  }
  layer.layered = layered;
}

void CMessageModule::SelectLayer(const std::string& name, int layered) {
  CMessageLayer* layer = FindLayer(name);
  if (!layer) {
    auto made = std::make_unique<CMessageLayer>();
    made->renderer = text_->CreateTextRenderer();
    layer = made.get();
    layers_[name] = std::move(made);
  }
  // 1 puts the layer in the tree, -1 takes it out, and 0 keeps its current placement.
  if (layered != 0) PutInTree(name, *layer, layered > 0);
  engine_->CurrentMessageLayer() = name;
  text_->SetCurrentRenderer(layer->renderer);
  engine_->Variables().SetString("s.current_message_layer", name);
  // The glyph belongs to the layer that was current, so any shown glyph is hidden on every switch.
  HideGlyph();
}

void CMessageModule::InitFonts(const std::string& name) {
  // A layer's fonts are set from the default font only once; a later call for the same name keeps
  // its stack.
  if (fontStacks_.count(name)) return;
  CMessageLayer* layer = FindLayer(name);
  if (!layer) return;
  layer->renderer->SetProperty(defaultFont_);
  fontStacks_[name] = {defaultFont_};
  pageStarts_[name].fonts = {defaultFont_};
}

void CMessageModule::Record(const CScriptBlock& command) {
  engine_->SaveData().AppendPageRecord(CurrentName(), command);
}

// --- frames ---------------------------------------------------------------------------------

void CMessageModule::Update(FrameSlot slot, uint32_t) {
  if (slot != FrameSlot::kMessageWindows || !screen_) return;
  CScreenContext& screen = screen_->Context();
  // Free windows take part in the update as the layer tree does: not while a transition runs.
  if (!screen.IsTransitionRunning()) {
    for (auto& [name, layer] : layers_) {
      // Only free windows are updated here; layered ones are updated through the tree.
      if (!layer->layered) layer->renderer->Update(screen.GetScreenMatrix(), 255);
    }
  }
  const CPointerState& pointer = screen.GetPointerState();
  // A link's action may select another layer or clear pages: walk a copy.
  std::vector<std::shared_ptr<CLinkableTextRenderer>> renderers;
  for (auto& [name, layer] : layers_) renderers.push_back(layer->renderer);
  for (const auto& renderer : renderers) {
    // Renderers are tried in name order, and the first one whose UpdateLinks returns true ends the
    // walk, so at most one renderer handles the pointer in a frame.
    if (!renderer->GetLinksAllowed() || renderer->GetLinks().empty()) continue;
    if (renderer->UpdateLinks(pointer.x, pointer.y, pointer.triggered)) break;
  }
}

void CMessageModule::Draw(DrawSlot slot) {
  if (slot != DrawSlot::kMessageWindows || !screen_) return;
  CScreenContext& screen = screen_->Context();
  for (auto& [name, layer] : layers_) {
    // Layered windows are skipped because the tree draws them.
    if (!layer->layered) layer->renderer->Draw(screen.GetScreenMatrix(), 255);
  }
}

// --- text and effects -----------------------------------------------------------------------

IMessageLayers::PrintResult CMessageModule::Print(const std::string& text, size_t& overflowAt) {
  // Between `ruby` and `/ruby` the text only collects into the ruby base and is not printed yet.
  if (ruby_.active) {
    ruby_.base += text;
    return PrintResult::Printed;
  }
  size_t failedAt = 0;
  const int result = Current().renderer->Print(text, &failedAt);
  if (result != CTextRenderer::kUnitTooWide && result != CTextRenderer::kPageFull) {
    return PrintResult::Printed;
  }
  // overflowAt is set only on a failure. For example, a kPageFull result at 12 sets it to 12 and
  // returns Overflowed, kUnitTooWide returns CannotFit, and any other result counts as Printed.
  overflowAt = failedAt;
  return result == CTextRenderer::kPageFull ? PrintResult::Overflowed : PrintResult::CannotFit;
}

bool CMessageModule::IsTextFinished() {
  for (auto& [name, layer] : layers_) {
    // Waits on every layer, not just the current one, so effects still running in another window
    // hold the text back.
    if (!layer->renderer->InEffectsDone()) return false;
  }
  return true;
}

bool CMessageModule::AreEffectsOver() {
  for (auto& [name, layer] : layers_) {
    if (!layer->renderer->InEffectsDone() || !layer->renderer->OutEffectsDone()) return false;
  }
  return true;
}

void CMessageModule::ShowAllText() {
  for (auto& [name, layer] : layers_) layer->renderer->StopInEffects();
}

void CMessageModule::CompleteText() {
  ShowAllText();
}

void CMessageModule::FinishEffects() {
  for (auto& [name, layer] : layers_) layer->renderer->FinishInEffects();
}

const std::vector<CTextTweenInfo>& CMessageModule::EffectSet(int type) const {
  // Without a screen there are no effect sets, so an empty set is used.
  if (!screen_) return CTextEffectSets::Empty();
  return screen_->TextEffects().Get(CurrentName(), type);
}

void CMessageModule::StartEffectSet(int type, bool empty, bool continuation) {
  Current().renderer->StartInEffects(empty ? CTextEffectSets::Empty() : EffectSet(type),
                                     continuation);
}

void CMessageModule::StartEffects(const std::string& set, bool empty, bool continuation) {
  const int type = FindTextTweenType(set);
  // An unknown set name is ignored.
  if (type < 0) return;
  // "show" and "hide" replay on the whole page after the running effects end.
  if (type == kTextTweenShow || type == kTextTweenHide) Current().renderer->FinishInEffects();
  StartEffectSet(type, empty, continuation);
}

void CMessageModule::NewPage(const CScriptBlock& command, bool replaying) {
  CLinkableTextRenderer& renderer = *Current().renderer;
  // While skipping, the page clears with an empty set instead of the "out" effects.
  renderer.ClearPage(engine_->IsSkipping() ? CTextEffectSets::Empty() : EffectSet(kTextTweenOut));
  // A replayed page clears the renderer but leaves the record, the page start and the page taker
  // alone.
  if (replaying) return;
  std::vector<CScriptBlock>& record = engine_->SaveData().PageRecords()[CurrentName()];
  CPageStart& start = pageStarts_[CurrentName()];
  // The taker gets the record and the fonts of the page that is ending before both are replaced.
  if (pageTaker_) pageTaker_(command, start.fonts, record);
  record.clear();
  start.fonts = fontStacks_[CurrentName()];
  // A `prohibit` given on the ending page becomes the one in force for the next page start;
  // otherwise the previous one stays.
  if (!start.currentProhibit.name.empty()) {
    start.prohibit = start.currentProhibit;
    start.currentProhibit = CScriptBlock();
  }
}

// --- the click-wait glyph -------------------------------------------------------------------

void CMessageModule::ShowClickGlyph() {
  // A glyph already shown is not shown twice; HideGlyph must run before another can appear.
  if (!shownGlyph_.empty() || !screen_) return;
  auto it = glyphs_.find(CurrentName());
  if (it == glyphs_.end()) return;
  const CGlyphInfo& glyph = it->second;
  // Before a new page the page-wait glyph shows; inserted commands do not count.
  bool pageWait = false;
  const CCaret& caret = engine_->Caret();
  if (const auto* commands = engine_->Scripts().Find(caret.file)) {
    if (caret.index < commands->size()) {
      const CScriptBlock& next = (*commands)[caret.index];
      // The page-wait glyph is chosen only when the next script command at the caret is an `rp`
      // tag.
      pageWait = next.kind == CScriptBlock::Tag && next.name == "rp";
    }
  }
  const bool enabled = pageWait ? glyph.pageWaitEnabled : glyph.enabled;
  const std::string& name = pageWait ? glyph.pageWaitLayer : glyph.layer;
  if (!enabled || name.empty()) return;
  CSorbethLayer::Ptr node = screen_->Context().FindLayer(name);
  if (!node) return;
  // A homing glyph is drawn at the text end through the proxy, so its tree layer is hidden.
  // Otherwise the tree layer is shown where it stands.
  if (glyph.homing) {
    node->SetVisible(false);
    glyphProxy_ = std::make_shared<CGlyphProxy>(node, pageWait ? glyph.pageWaitLeft : glyph.left,
                                                pageWait ? glyph.pageWaitTop : glyph.top);
    Current().renderer->SetIcon(glyphProxy_);
  } else {
    node->SetVisible(true);
  }
  // HideGlyph uses the stored name and homing flag, so it can undo this even after the current
  // layer changes.
  shownGlyph_ = name;
  shownGlyphHoming_ = glyph.homing;
}

void CMessageModule::RemoveClickGlyph() {
  HideGlyph();
}

void CMessageModule::HideGlyph() {
  if (shownGlyph_.empty()) return;
  if (shownGlyphHoming_) {
    // The icon is cleared on every layer because the glyph may have been set on a layer that is no
    // longer current.
    for (auto& [name, layer] : layers_) layer->renderer->SetIcon(nullptr);
    glyphProxy_.reset();
  }
  if (screen_) screen_->Context().ShowLayer(shownGlyph_, false);
  shownGlyph_.clear();
}

// --- questions of the scripts and the layer tags --------------------------------------------

bool CMessageModule::GetCurrentLayerSize(int& width, int& height) {
  CMessageLayer* layer = FindLayer(CurrentName());
  // Returns true when there is no current layer and leaves width and height untouched; false means
  // they were set.
  if (!layer) return true;
  width = layer->renderer->GetProperty().width;
  height = layer->renderer->GetProperty().height;
  return false;
}

std::vector<CScriptBlock> CMessageModule::GetPageFonts(const std::string& id) {
  std::vector<CScriptBlock> commands;
  auto it = pageStarts_.find(id);
  // An unknown id gives no commands; otherwise each font of the stack the page began with becomes
  // one command, in stack order.
  if (it == pageStarts_.end()) return commands;
  for (const CFontProperty& font : it->second.fonts) commands.push_back(font.ToCommand());
  return commands;
}

IDisplayObject* CMessageModule::FindMessageWindow(const std::string& name) {
  CMessageLayer* layer = FindLayer(name);
  return layer ? layer->renderer.get() : nullptr;
}

CMessageWindowTweenTarget CMessageModule::FindMessageWindowTweenTarget(const std::string& name) {
  CMessageLayer* layer = FindLayer(name);
  if (!layer) return {};
  // Each layer is held through a unique_ptr, so adding layers to the map does not move the tween
  // binding this returns.
  return {layer->renderer, &layer->tweens};
}

}  // namespace sorbeth
