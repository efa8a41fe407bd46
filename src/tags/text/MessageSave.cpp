// The message layers in a game save: what they are, what built their pages, and how a loaded save
// builds the pages again (the text styles of the page starts, the page-start `prohibit`, then each
// page's recorded commands replayed).
#include "anim/TextEffectSets.h"
#include "base/RecordStream.h"
#include "base/SerializerExtension.h"
#include "engine/IconInfo.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "tags/display/ScreenModule.h"
#include "tags/text/MessageModule.h"

namespace sorbeth {

namespace {

// Keys of the game-state record.
enum MessageKey : int {
  kCurrentLayer = 11,
  kLayerStack = 12,
  kInEffects = 13,
  kOutEffects = 14,
  kHideAllowed = 15,
  kHideWindows = 16,
  kGlyphs = 18,
  kAutoModeIndicators = 19,
  kPageRecords = 24,
  kPageStartFonts = 25,
  kShowEffects = 59,
  kHideEffects = 60,
  kDefaultFont = 63,
  kLayerNames = 64,
  kPageStartProhibit = 66,
  kCurrentProhibit = 67,
  // Added later: the message layers that sit in the layer tree (`chgmsg layered=1`). A save
  // without it brings every message layer back outside the tree, as such saves always did.
  kLayeredNames = 68,
};

// Pairs each record key with the text-tween type whose per-layer sets it holds. Save, Load and
// Check walk these four pairs in the same order.
struct CEffectKey {
  int key;
  int type;
};
constexpr CEffectKey kEffectKeys[] = {{kInEffects, kTextTweenIn},
                                      {kOutEffects, kTextTweenOut},
                                      {kShowEffects, kTextTweenShow},
                                      {kHideEffects, kTextTweenHide}};

using SavedEffects = std::map<std::string, std::vector<CExtended<CTextTweenInfo>>>;

// A record a damaged file made up plays nothing rather than something the renderer cannot do.
bool IsPlayable(const CTextTweenInfo& effect) {
  // Accepts a tween only when its property and ease both lie in the ranges that end at
  // kTweenPropertyNone and kTextTweenDefaultEase. Load drops a tween that fails either check
  // rather than clamping it.
  return effect.param >= 0 && effect.param <= kTweenPropertyNone && effect.ease >= 0 &&
         effect.ease <= kTextTweenDefaultEase;
}

}  // namespace

// Field numbers 1 to 9 tag each value inside the glyph's own record, and Deserialize must read the
// same numbers. The positions go through int32_t{...}, which compiles only if the stored type
// converts to int32_t without narrowing.
void CMessageModule::CGlyphInfo::Serialize(CRecordStream& out) const {
  out.Write(1, homing);
  out.Write(2, enabled);
  out.Write(3, pageWaitEnabled);
  out.Write(4, layer);
  out.Write(5, pageWaitLayer);
  out.Write(6, int32_t{left});
  out.Write(7, int32_t{top});
  out.Write(8, int32_t{pageWaitLeft});
  out.Write(9, int32_t{pageWaitTop});
}

void CMessageModule::CGlyphInfo::Deserialize(CRecordStream& in) {
  in.Read(1, homing);
  in.Read(2, enabled);
  in.Read(3, pageWaitEnabled);
  in.Read(4, layer);
  in.Read(5, pageWaitLayer);
  in.Read(6, left);
  in.Read(7, top);
  in.Read(8, pageWaitLeft);
  in.Read(9, pageWaitTop);
}

// Writes this module's share of the game-state record. The effect sets are written only when there
// is a screen, so a save made without one has no effect keys for Load to read.
void CMessageModule::Save(CRecordStream& record, const CGameSaveOptions&) const {
  CSorbeth& e = *engine_;
  record.Write(kCurrentLayer, e.CurrentMessageLayer());
  record.Write(kLayerStack, layerStack_);
  if (screen_) {
    for (const CEffectKey& effects : kEffectKeys) {
      SavedEffects saved;
      // Each tween is wrapped in CExtended as it is copied; Load unwraps it with Get().
      for (const auto& [layer, list] : screen_->TextEffects().LayerSets(effects.type)) {
        auto& out = saved[layer];
        out.reserve(list.size());
        for (const CTextTweenInfo& effect : list) out.emplace_back(effect);
      }
      record.Write(effects.key, saved);
    }
  }
  record.Write(kHideAllowed, e.WindowRules().hideAllowed);
  record.Write(kHideWindows, e.WindowRules().hideWindows);
  record.Write(kGlyphs, glyphs_);
  std::map<std::string, CIconInfo> indicators;
  for (const auto& [layer, indicator] : e.AutoModeRules().indicators) {
    // The auto-mode indicators are stored as CIconInfo (on flag and layer), and Load turns them
    // back into rules.
    indicators.emplace(layer, CIconInfo(indicator.on, indicator.layer));
  }
  record.Write(kAutoModeIndicators, indicators);
  record.Write(kPageRecords, e.SaveData().PageRecords());
  std::map<std::string, FontStack> fonts;
  std::map<std::string, CScriptBlock> startProhibit, currentProhibit;
  // Every layer with a page start gets a font-stack entry, even an empty one. A prohibit is kept
  // only when its command has a name, so an unset prohibit writes nothing.
  for (const auto& [layer, start] : pageStarts_) {
    fonts.emplace(layer, start.fonts);
    if (!start.prohibit.name.empty()) startProhibit.emplace(layer, start.prohibit);
    if (!start.currentProhibit.name.empty()) currentProhibit.emplace(layer, start.currentProhibit);
  }
  record.Write(kPageStartFonts, fonts);
  record.Write(kDefaultFont, defaultFont_);
  std::vector<std::string> names;
  std::set<std::string> layered;
  names.reserve(layers_.size());
  // The names follow the iteration order of layers_, and ReplayPages selects them again in that
  // order.
  for (const auto& [name, layer] : layers_) {
    names.push_back(name);
    if (layer->layered) layered.insert(name);
  }
  record.Write(kLayerNames, names);
  record.Write(kLayeredNames, layered);
  record.Write(kPageStartProhibit, startProhibit);
  record.Write(kCurrentProhibit, currentProhibit);
}

// Reads the record into loaded_ and into the module's own fields, but builds no pages; Replay with
// kMessageLayers does that later from loaded_. A Read result of true is treated as nothing read:
// the effects are then skipped and the indicators are left alone.
void CMessageModule::Load(CRecordStream& record) {
  CSorbeth& e = *engine_;
  loaded_ = CLoaded();
  // The engine's current layer is the default, kept when the record has no kCurrentLayer.
  loaded_.current = e.CurrentMessageLayer();
  record.Read(kCurrentLayer, loaded_.current);
  record.Read(kLayerStack, layerStack_);
  if (screen_) {
    for (const CEffectKey& effects : kEffectKeys) {
      SavedEffects saved;
      // If this key does not read, this type's sets stay as they are. If it reads, it replaces all
      // of them.
      if (record.Read(effects.key, saved)) continue;
      CTextEffectSets::LayerMap& sets = screen_->TextEffects().LayerSets(effects.type);
      sets.clear();
      for (const auto& [layer, list] : saved) {
        CTextEffectSets::List& out = sets[layer];
        for (const auto& effect : list) {
          // Unplayable tweens are skipped, so a layer whose tweens all fail keeps an empty list.
          if (IsPlayable(effect.Get())) out.push_back(effect.Get());
        }
      }
    }
  }
  record.Read(kHideAllowed, e.WindowRules().hideAllowed);
  record.Read(kHideWindows, e.WindowRules().hideWindows);
  record.Read(kGlyphs, glyphs_);
  std::map<std::string, CIconInfo> indicators;
  // The indicator rules are replaced as a whole, and only when the key read.
  if (!record.Read(kAutoModeIndicators, indicators)) {
    auto& rules = e.AutoModeRules().indicators;
    rules.clear();
    for (const auto& [layer, icon] : indicators) rules[layer] = {icon.enabled, icon.layer};
  }
  record.Read(kPageRecords, e.SaveData().PageRecords());
  // hasFonts tells ReplayPages whether to restore the page-start fonts at all.
  loaded_.hasFonts = !record.Read(kPageStartFonts, loaded_.pageStartFonts);
  record.Read(kDefaultFont, defaultFont_);
  record.Read(kLayerNames, loaded_.names);
  record.Read(kLayeredNames, loaded_.layered);
  std::map<std::string, CScriptBlock> prohibit;
  // Prohibits are merged into pageStarts_ by layer, so layers absent from the save keep what they
  // already hold.
  if (!record.Read(kPageStartProhibit, prohibit)) {
    for (auto& [layer, command] : prohibit) pageStarts_[layer].prohibit = std::move(command);
  }
  // The map is emptied before the second key is read into it.
  prohibit.clear();
  if (!record.Read(kCurrentProhibit, prohibit)) {
    for (auto& [layer, command] : prohibit) pageStarts_[layer].currentProhibit = std::move(command);
  }
}

// Reads every key into throwaway locals, in the same order as Load, and touches no module or
// engine state. The effect keys are read even when there is no screen.
void CMessageModule::Check(CRecordStream& record) const {
  std::string current;
  record.Read(kCurrentLayer, current);
  std::deque<std::string> layerStack;
  record.Read(kLayerStack, layerStack);
  for (const CEffectKey& effects : kEffectKeys) {
    SavedEffects saved;
    record.Read(effects.key, saved);
  }
  CWindowRules rules;
  record.Read(kHideAllowed, rules.hideAllowed);
  record.Read(kHideWindows, rules.hideWindows);
  std::map<std::string, CGlyphInfo> glyphs;
  record.Read(kGlyphs, glyphs);
  std::map<std::string, CIconInfo> indicators;
  record.Read(kAutoModeIndicators, indicators);
  CSaveData::Records pages;
  record.Read(kPageRecords, pages);
  std::map<std::string, FontStack> fonts;
  record.Read(kPageStartFonts, fonts);
  CFontProperty defaultFont;
  record.Read(kDefaultFont, defaultFont);
  std::vector<std::string> names;
  record.Read(kLayerNames, names);
  std::set<std::string> layered;
  record.Read(kLayeredNames, layered);
  for (int key : {kPageStartProhibit, kCurrentProhibit}) {
    std::map<std::string, CScriptBlock> prohibit;
    record.Read(key, prohibit);
  }
}

void CMessageModule::Replay(ReplayStep step) {
  if (step == ReplayStep::kMessageLayers) {
    ReplayPages();
  } else if (step == ReplayStep::kGlyphs && screen_) {
    // The glyph layers are built by the layer records, shown; the click wait shows them again.
    for (const auto& [name, glyph] : glyphs_) {
      // Both the line-wait layer and the page-wait layer are passed. An empty name means the glyph
      // never had that layer.
      for (const std::string* layer : {&glyph.layer, &glyph.pageWaitLayer}) {
        if (!layer->empty()) screen_->Context().ShowLayer(*layer, false);
      }
    }
  }
}

void CMessageModule::ReplayPages() {
  CSorbeth& e = *engine_;
  for (const std::string& name : loaded_.names) {
    // Chgmsg passes -1 for `layered=0` and 0 when the attribute is absent, so a layer outside the
    // saved set is selected as if no `layered` were given. Example: names {a, b} with layered {b}
    // select a with 0 and b with 1.
    SelectLayer(name, loaded_.layered.count(name) != 0 ? 1 : 0);
  }

  // Each page starts in the style it began with; the recorded `font` tags of the page do the rest.
  if (loaded_.hasFonts) {
    // The stacks are copied both into fontStacks_ and into each layer's page start, which the next
    // save writes again.
    fontStacks_ = loaded_.pageStartFonts;
    for (const auto& [name, stack] : loaded_.pageStartFonts) {
      pageStarts_[name].fonts = stack;
      // A layer whose saved stack is empty keeps its renderer's current style.
      if (stack.empty()) continue;
      SelectLayer(name, 0);
      // The top of the stack is the style in effect when the page began.
      Current().renderer->SetProperty(stack.back());
    }
  }

  // Copies: the prohibit and page records are walked while their commands run.
  std::map<std::string, CScriptBlock> prohibit;
  for (const auto& [name, start] : pageStarts_) {
    if (!start.prohibit.name.empty()) prohibit.emplace(name, start.prohibit);
  }
  // Every page-start prohibit runs before any page's commands, so the recorded text breaks its
  // lines with the same rules.
  for (const auto& [name, command] : prohibit) {
    SelectLayer(name, 0);
    e.SaveData().Replay(command);
  }

  const CSaveData::Records pages = e.SaveData().PageRecords();
  // Pages are replayed layer by layer. Each layer is selected first so that its commands print
  // into it.
  for (const auto& [name, commands] : pages) {
    SelectLayer(name, 0);
    for (const CScriptBlock& command : commands) e.SaveData().Replay(command);
    // The page shows whole, as it stood: its text does not appear again at the next click wait.
    Current().renderer->StartInEffects(CTextEffectSets::Empty(), true);
  }

  // The layer that was current at save time is selected last. loaded_ is then reset so the loaded
  // data is not kept after the replay.
  SelectLayer(loaded_.current, 0);
  loaded_ = CLoaded();
}

}  // namespace sorbeth
