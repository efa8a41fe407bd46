// The message layers as an engine module: the named text areas scenario text goes to, the one
// that is current, the stack `chgmsg` keeps, the default font and each layer's font stack, the
// click-wait glyphs, the ruby being captured, and the record of the tags that built each layer's
// page (the backlog and game saves read it). It answers the state machine's questions about the
// text (IMessageLayers), the `var` functions' (IMessageLayerInfo) and the layer tags' "~" names
// (IMessageWindowTargets), and draws the windows that are not in the layer tree.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "anim/TweenBinding.h"
#include "base/Serializable.h"
#include "display/MessageWindowTargets.h"
#include "display/SorbethLayer.h"
#include "engine/EngineModule.h"
#include "engine/EngineQueries.h"
#include "script/ScriptBlock.h"
#include "tags/script/VarQueries.h"
#include "text/FontProperty.h"
#include "text/LinkableTextRenderer.h"

namespace sorbeth {

class CScreenModule;
class CTextModule;

class CMessageModule : public IEngineModule,
                       public IMessageLayers,
                       public IMessageLayerInfo,
                       public IMessageWindowTargets {
 public:
  using FontStack = std::deque<CFontProperty>;

  // One message layer: its text, and the layer-tree node around it while it is layered.
  struct CMessageLayer {
    std::shared_ptr<CLinkableTextRenderer> renderer;
    CSorbethLayer::Ptr node;
    bool layered = false;
    CTweenBinding tweens;  // `lytween` on "~name" while the layer is free
  };

  // Where the click-wait glyph of a layer comes from (the names are layers of the tree). Saved
  // under keys 1 to 9 in the order of the fields.
  struct CGlyphInfo : public ISerializable {
    void Serialize(CRecordStream& out) const override;
    void Deserialize(CRecordStream& in) override;

    bool homing = false;
    bool enabled = false;
    bool pageWaitEnabled = false;
    std::string layer;
    std::string pageWaitLayer;
    int left = 0;
    int top = 0;
    int pageWaitLeft = 0;
    int pageWaitTop = 0;
  };

  // The ruby `ruby` ... `/ruby` collects.
  struct CRubyCapture {
    bool active = false;
    std::string base;
    std::string ruby;
    // The block did not fit and goes on to the next page, whose record starts it again.
    bool carried = false;
  };

  // What a page began with, besides the elements the save data records.
  struct CPageStart {
    FontStack fonts;
    CScriptBlock prohibit;         // in force when the page began (empty name: none)
    CScriptBlock currentProhibit;  // given on this page
  };

  CMessageModule();
  ~CMessageModule() override;

  void RegisterTags(CSorbeth& engine) override;
  void Boot() override;
  void Update(FrameSlot slot, uint32_t now) override;
  void Draw(DrawSlot slot) override;
  // Game saves (tags/text/MessageSave.cpp): the message layers, their pages and page starts, the
  // effect sets, the glyphs, the hiding rules and the auto-mode indicators.
  void Save(CRecordStream& record, const CGameSaveOptions& options) const override;
  void Load(CRecordStream& record) override;
  void Check(CRecordStream& record) const override;
  void Replay(ReplayStep step) override;

  // --- IMessageLayers -----------------------------------------------------------------------
  PrintResult Print(const std::string& text, size_t& overflowAt) override;
  bool IsTextFinished() override;
  bool AreEffectsOver() override;
  void ShowAllText() override;
  void StartEffects(const std::string& set, bool empty, bool continuation) override;
  void FinishEffects() override;
  void CompleteText() override;
  void ShowClickGlyph() override;
  void RemoveClickGlyph() override;

  // --- IMessageLayerInfo --------------------------------------------------------------------
  bool GetCurrentLayerSize(int& width, int& height) override;
  std::vector<CScriptBlock> GetPageFonts(const std::string& id) override;

  // --- IMessageWindowTargets ----------------------------------------------------------------
  IDisplayObject* FindMessageWindow(const std::string& name) override;
  CMessageWindowTweenTarget FindMessageWindowTweenTarget(const std::string& name) override;

  // --- what the tags use ---------------------------------------------------------------------
  // Selects (creating when new) the layer `name`; `layered` > 0 puts it in the layer tree, < 0
  // takes it out, 0 leaves it. Logs the change for `command` when given.
  void SelectLayer(const std::string& name, int layered);
  CMessageLayer* FindLayer(const std::string& name);
  CMessageLayer& Current();
  const std::string& CurrentName() const;
  std::deque<std::string>& LayerStack() { return layerStack_; }
  CFontProperty& DefaultFont() { return defaultFont_; }
  FontStack& FontStackOf(const std::string& name) { return fontStacks_[name]; }
  CGlyphInfo& GlyphOf(const std::string& name) { return glyphs_[name]; }
  CRubyCapture& Ruby() { return ruby_; }
  CPageStart& PageStartOf(const std::string& name) { return pageStarts_[name]; }
  // Appends `command` to the current layer's page record.
  void Record(const CScriptBlock& command);
  // Starts the current layer's effect set `type` (kTextTweenIn ...), or none when `empty`.
  void StartEffectSet(int type, bool empty, bool continuation);
  // Who takes each finished page at `rp` (the backlog): the `rp` command, the font stack the
  // page began with and the elements of its record.
  using PageTaker = std::function<void(const CScriptBlock& rp, const FontStack& start,
                                       const std::vector<CScriptBlock>& elements)>;
  void SetPageTaker(PageTaker taker) { pageTaker_ = std::move(taker); }
  // The new page of `rp` (`command`): the old page goes (by the "out" set unless skipping) to
  // the page taker, the page record starts again.
  void NewPage(const CScriptBlock& command, bool replaying);
  CSorbeth& Engine() { return *engine_; }

 private:
  class CTags;
  class CGlyphProxy;

  // What a loaded game save restores in the replay (the rest is read into place at once).
  struct CLoaded {
    std::string current;
    std::vector<std::string> names;
    std::set<std::string> layered;  // the names of `names` that go into the layer tree
    bool hasFonts = false;
    std::map<std::string, FontStack> pageStartFonts;
  };

  // The replay of a loaded save: text styles, page-start `prohibit`, pages, the current layer.
  void ReplayPages();
  // The font stack and page start of a layer that has none yet, from the default font.
  void InitFonts(const std::string& name);
  void PutInTree(const std::string& name, CMessageLayer& layer, bool layered);
  // Sets the shown glyph's layer visible or hidden, at the text end when it homes.
  void HideGlyph();
  const std::vector<CTextTweenInfo>& EffectSet(int type) const;

  CSorbeth* engine_ = nullptr;
  CScreenModule* screen_ = nullptr;
  CTextModule* text_ = nullptr;
  std::unique_ptr<CTextModule> ownText_;
  std::map<std::string, std::unique_ptr<CMessageLayer>> layers_;
  std::deque<std::string> layerStack_;
  CFontProperty defaultFont_;
  std::map<std::string, FontStack> fontStacks_;
  std::map<std::string, CGlyphInfo> glyphs_;
  std::map<std::string, CPageStart> pageStarts_;
  std::string shownGlyph_;
  bool shownGlyphHoming_ = false;
  std::shared_ptr<CGlyphProxy> glyphProxy_;
  CRubyCapture ruby_;
  CLoaded loaded_;
  PageTaker pageTaker_;
};

}  // namespace sorbeth
