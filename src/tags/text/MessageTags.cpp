// The text tags: selecting message layers, fonts and their stacks, ruby, line and page breaks,
// links, the click-wait glyph and the replay of the show and hide effects.
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "script/TagAttributes.h"
#include "tags/display/ScreenModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"

namespace sorbeth {

namespace {

// In these log formats the first %s is the tag's name and the second is a layer name. kOverflow
// takes only the ruby's base text.
constexpr const char* kLayerChanged = "[%s] メッセージレイヤーが %s に変更されました。";
constexpr const char* kNoChgmsg =
    "[%s] 対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは %s です。";
constexpr const char* kNoFont = "[%s] 対になるfontタグが見つかりません。";
constexpr const char* kNestedRuby = "[%s] rubyタグは二重にできません。";
constexpr const char* kNoRuby = "[%s] 対になるrubyタグが見つかりません。";
constexpr const char* kOverflow = "メッセージレイヤーがあふれました。(%s)";
constexpr const char* kOpenLink = "[%s] linkタグが閉じられないままページが終わりました。";

}  // namespace

class CMessageModule::CTags {
 public:
  explicit CTags(CMessageModule& module) : m_(module), e_(*module.engine_) {}

  // One CTags object is shared by every registered handler, so linkOpen_ is a single flag for all
  // layers. `linkenable` and `linkreset` run the same handler.
  static void Register(CMessageModule& module) {
    auto g = std::make_shared<CTags>(module);
    CTagRegistry& r = module.engine_->Registry();
    r.Register("chgmsg", g, &CTags::Chgmsg);
    r.Register("/chgmsg", g, &CTags::EndChgmsg);
    r.Register("font", g, &CTags::Font);
    r.Register("/font", g, &CTags::EndFont);
    r.Register("fontinit", g, &CTags::FontInit);
    r.Register("fontdefault", g, &CTags::FontDefault);
    r.Register("ruby", g, &CTags::Ruby);
    r.Register("/ruby", g, &CTags::EndRuby);
    r.Register("rt", g, &CTags::NewLine);
    r.Register("rp", g, &CTags::NewPage);
    r.Register("link", g, &CTags::Link);
    r.Register("/link", g, &CTags::EndLink);
    r.Register("linkenable", g, &CTags::EnableLinks);
    r.Register("linkreset", g, &CTags::EnableLinks);
    r.Register("linkdisable", g, &CTags::DisableLinks);
    r.Register("glyph", g, &CTags::Glyph);
    r.Register("scein", g, &CTags::SceneIn);
    r.Register("sceout", g, &CTags::SceneOut);
  }

  bool Chgmsg(CScriptBlock& command, bool) {
    // Without an id, the layer is named by the engine's next random number.
    const std::string id = command.Has("id") ? command.Get("id") : std::to_string(e_.NextRandom());
    // Any stack value other than "0" pushes the current layer's name, which `/chgmsg` returns to.
    if (command.Get("stack") != "0") m_.LayerStack().push_back(m_.CurrentName());
    int layered = 0;
    // For `layered`, an absent attribute gives 0, "0" gives -1 and any other value gives 1.
    if (command.Has("layered")) layered = command.Get("layered") == "0" ? -1 : 1;
    m_.SelectLayer(id, layered);
    m_.InitFonts(id);
    e_.LogAt(3, command, kLayerChanged, command.name, id);
    return false;
  }

  bool EndChgmsg(CScriptBlock& command, bool) {
    // An empty stack logs and keeps the current layer.
    if (m_.LayerStack().empty()) {
      e_.LogAt(3, command, kNoChgmsg, command.name, m_.CurrentName());
      return false;
    }
    // The name is copied before pop_back, which would invalidate a reference to back().
    const std::string previous = m_.LayerStack().back();
    m_.LayerStack().pop_back();
    m_.SelectLayer(previous, 0);
    e_.LogAt(3, command, kLayerChanged, command.name, previous);
    return false;
  }

  bool Font(CScriptBlock& command, bool replaying) {
    CLinkableTextRenderer& renderer = *m_.Current().renderer;
    // Starts from the renderer's current style, so any attribute the tag leaves out keeps its
    // value.
    CFontProperty property(renderer.GetProperty());
    property.SetFromAttributes(command.attributes);
    renderer.SetProperty(property);
    FontStack& stack = m_.FontStackOf(m_.CurrentName());
    // stack="0" overwrites the top entry instead of pushing, unless the stack is empty. Example:
    // with [A], `font size=30` gives [A, A'], while `font size=30 stack=0` gives [A'].
    if (command.Get("stack") == "0" && !stack.empty()) {
      stack.back() = property;
    } else {
      stack.push_back(property);
    }
    // Only tags run live are recorded; replayed tags are already in the page record.
    if (!replaying) m_.Record(command);
    return false;
  }

  bool EndFont(CScriptBlock& command, bool replaying) {
    FontStack& stack = m_.FontStackOf(m_.CurrentName());
    // The bottom style is never popped. Example: [A, B] pops to [A] and draws in A; a second
    // `/font` only logs.
    if (stack.size() <= 1) {
      e_.LogAt(3, command, kNoFont, command.name);
      return false;
    }
    stack.pop_back();
    m_.Current().renderer->SetProperty(stack.back());
    if (!replaying) m_.Record(command);
    return false;
  }

  bool FontInit(CScriptBlock& command, bool replaying) {
    m_.Current().renderer->SetProperty(m_.DefaultFont());
    // The stack is reset to the default alone, dropping every pushed style.
    m_.FontStackOf(m_.CurrentName()) = {m_.DefaultFont()};
    if (!replaying) m_.Record(command);
    return false;
  }

  bool FontDefault(CScriptBlock& command, bool) {
    // Changes only the default that `fontinit` applies. The renderer keeps its style, and the tag
    // is not recorded.
    m_.DefaultFont().SetFromAttributes(command.attributes);
    return false;
  }

  bool Ruby(CScriptBlock& command, bool replaying) {
    CRubyCapture& ruby = m_.Ruby();
    // A second `ruby` while one is capturing logs and leaves the capture as it was.
    if (ruby.active) {
      e_.LogAt(1, command, kNestedRuby, command.name);
      return false;
    }
    // Starts a capture with empty base text and the tag's reading.
    ruby = {true, "", command.Get("text")};
    if (!replaying) m_.Record(command);
    return false;
  }

  bool EndRuby(CScriptBlock& command, bool replaying) {
    CRubyCapture& ruby = m_.Ruby();
    if (!ruby.active) {
      e_.LogAt(1, command, kNoRuby, command.name);
      return false;
    }
    ruby.active = false;
    const int result = m_.Current().renderer->PrintUnit(ruby.base, ruby.ruby);
    // On a full page the base text is not printed. The capture is set active again, and a click
    // wait, a new page and this same `/ruby` are queued in that order, so the ruby prints at the
    // top of the next page.
    if (result == CTextRenderer::kPageFull) {
      e_.LogAt(2, command, kOverflow, ruby.base);
      e_.Variables().SetInt("s.overflowed", 1);
      // The block goes to the top of the next page after a click wait.
      ruby.active = true;
      ruby.carried = true;
      std::deque<CScriptBlock>& inserted = e_.Caret().inserted;
      inserted.emplace_back(CScriptBlock::Tag, command.line, "@");
      inserted.emplace_back(CScriptBlock::Tag, command.line, "rp");
      inserted.push_back(command);
      return false;
    }
    if (!replaying) {
      // The page that shows a carried block records all of it (its opening and its base text
      // stayed in the record of the page before), so that the backlog and a load show it.
      if (ruby.carried) {
        // The opening tag and the base text are rebuilt from the capture and recorded ahead of
        // `/ruby`.
        m_.Record(CScriptBlock(CScriptBlock::Tag, command.line, "ruby", {{"text", ruby.ruby}}));
        m_.Record(CScriptBlock(CScriptBlock::Text, command.line, ruby.base));
      }
      m_.Record(command);
    }
    // Cleared whether replaying or not, so a later ruby is not treated as carried.
    ruby.carried = false;
    return false;
  }

  bool NewLine(CScriptBlock& command, bool replaying) {
    m_.Current().renderer->NewLine();
    if (!replaying) m_.Record(command);
    return false;
  }

  bool NewPage(CScriptBlock& command, bool replaying) {
    // A link still open at a page break logs and clears the flag before the page turns.
    if (linkOpen_) {
      e_.LogAt(1, command, kOpenLink, command.name);
      linkOpen_ = false;
    }
    m_.NewPage(command, replaying);
    return false;
  }

  bool Link(CScriptBlock& command, bool replaying) {
    CScriptBlock target = command;
    // The file defaults to the one current when the tag ran, so the handler later runs against
    // that file even if another file is current by then.
    if (!target.Has("file")) target.attributes["file"] = e_.CurrentFile();
    CSorbeth* engine = &e_;
    // A click that a layer's handler took this frame does not reach the link as well.
    m_.Current().renderer->BeginLink([engine, target] {
      if (engine->TakePointerEvent(true)) engine->RunHandler(target);
    });
    linkOpen_ = true;
    if (!replaying) m_.Record(command);
    return false;
  }

  bool EndLink(CScriptBlock& command, bool replaying) {
    m_.Current().renderer->EndLink();
    linkOpen_ = false;
    if (!replaying) m_.Record(command);
    return false;
  }

  bool EnableLinks(CScriptBlock&, bool) {
    m_.Current().renderer->EnableLinks();
    return false;
  }

  bool DisableLinks(CScriptBlock&, bool) {
    m_.Current().renderer->DisableLinks();
    return false;
  }

  bool Glyph(CScriptBlock& command, bool) {
    CGlyphInfo& glyph = m_.GlyphOf(m_.CurrentName());
    // A `glyph` tag without `layer` turns the line-wait glyph off.
    glyph.enabled = command.Has("layer");
    if (glyph.enabled) {
      glyph.layer = command.Get("layer");
      if (e_.Screen()) e_.Screen()->ShowLayer(glyph.layer, false);
    }
    if (command.Has("left")) glyph.left = AttrInt(command, "left");
    if (command.Has("top")) glyph.top = AttrInt(command, "top");
    // Without `rplayer`, the page-wait glyph copies the line-wait one, including being off. With
    // `rplayer`, the page-wait glyph is on with its own layer and keeps its old position unless
    // `rpleft` or `rptop` is given.
    if (!command.Has("rplayer")) {
      glyph.pageWaitEnabled = glyph.enabled;
      glyph.pageWaitLayer = glyph.layer;
      glyph.pageWaitLeft = glyph.left;
      glyph.pageWaitTop = glyph.top;
    } else {
      glyph.pageWaitEnabled = true;
      glyph.pageWaitLayer = command.Get("rplayer");
      if (command.Has("rpleft")) glyph.pageWaitLeft = AttrInt(command, "rpleft");
      if (command.Has("rptop")) glyph.pageWaitTop = AttrInt(command, "rptop");
      if (e_.Screen()) e_.Screen()->ShowLayer(glyph.pageWaitLayer, false);
    }
    // Any value other than "0" turns homing on. An absent attribute keeps the old value.
    if (command.Has("homing")) glyph.homing = command.Get("homing") != "0";
    return false;
  }

  bool SceneIn(CScriptBlock& command, bool replaying) { return Replay(command, replaying, true); }
  bool SceneOut(CScriptBlock& command, bool replaying) { return Replay(command, replaying, false); }

 private:
  bool Replay(CScriptBlock& command, bool replaying, bool show) {
    // Running in-effects are finished first, so the show or hide set does not start while they
    // still play.
    m_.Current().renderer->FinishInEffects();
    m_.StartEffectSet(show ? kTextTweenShow : kTextTweenHide, false, false);
    if (!replaying) m_.Record(command);
    return false;
  }

  CMessageModule& m_;
  CSorbeth& e_;
  bool linkOpen_ = false;
};

// Finds the screen and text modules the engine already has, before registering the tags that use
// them.
void CMessageModule::RegisterTags(CSorbeth& engine) {
  engine_ = &engine;
  screen_ = engine.Find<CScreenModule>();
  text_ = engine.Find<CTextModule>();
  if (!text_) {
    // An engine without the text module still gets fonts for its message layers.
    ownText_ = std::make_unique<CTextModule>();
    ownText_->RegisterTags(engine);
    text_ = ownText_.get();
  }
  // Each live `prohibit` goes into the page record and becomes the current layer's current
  // prohibit, which Save writes under kCurrentProhibit.
  text_->SetProhibitRecorder([this](const CScriptBlock& command) {
    Record(command);
    pageStarts_[CurrentName()].currentProhibit = command;
  });
  CTags::Register(*this);
}

}  // namespace sorbeth
