/*
 * Creates the fonts and text renderers that message layers use, and runs the `prohibit` tag.
 * RegisterTags takes the screen's surface and layer factories when there is a screen.
 * CreateTextRenderer calls CreateFontRenderer, which calls FallbackFaces; that creates the finder
 * and the fallback faces on first use, so every font one module makes shares one fallback set.
 * `prohibit` acts on the renderer given to SetCurrentRenderer and, when the tag is not replayed,
 * passes it to the recorder callback.
 */
#include "tags/text/TextModule.h"

#include "display/Layer.h"
#include "engine/Sorbeth.h"
#include "platform/fontconfig/FontFinder.h"
#include "script/ScriptBlock.h"
#include "tags/display/ScreenModule.h"
#include "text/FreeTypeFont.h"
#include "text/RenderedFont.h"
#include "text/SystemFont.h"

namespace sorbeth {

// `prohibit` head="..." foot="...": the characters that may not begin a line and those that may
// not end one; an empty or absent list restores that set's default.
class CTextModule::CTags {
 public:
  explicit CTags(CTextModule& module) : module_(module) {}

  bool Prohibit(CScriptBlock& command, bool replaying) {
    CSorbeth& engine = *module_.engine_;
    CTextRenderer* renderer = module_.current_.get();
    // With no current renderer the tag only logs; it is not recorded either.
    if (!renderer) {
      engine.LogAt(1, command, "[%s] メッセージレイヤーがありません。", command.name);
      return false;
    }
    auto set = [&](const char* name) {
      // Both lists are split in the engine's encoding, so a multi-byte character counts as one
      // entry.
      const std::vector<std::string> characters =
          SplitCharacters(command.Get(name), engine.Encoding());
      return KinsokuSet(characters.begin(), characters.end());
    };
    renderer->SetProhibit(set("head"), set("foot"));
    // Only a live tag reaches the recorder, and only if a recorder was set.
    if (!replaying && module_.recorder_) module_.recorder_(command);
    return false;
  }

 private:
  CTextModule& module_;
};

CTextModule::CTextModule(std::shared_ptr<IFontFinder> finder) : finder_(std::move(finder)) {}

CTextModule::~CTextModule() = default;

void CTextModule::RegisterTags(CSorbeth& engine) {
  engine_ = &engine;
  if (CScreenModule* screen = engine.Find<CScreenModule>()) {
    surfaces_ = screen->Context().SharedSurfaceFactory();
    layers_ = screen->Context().SharedLayerFactory();
  }
  auto tags = std::make_shared<CTags>(*this);
  engine.Registry().Register("prohibit", tags, &CTags::Prohibit);
}

std::shared_ptr<CFallbackFaces> CTextModule::FallbackFaces() {
  // Each member is created once, on the first call. A finder passed to the constructor is kept.
  if (!finder_) finder_ = std::make_shared<CFontconfigFinder>();
  if (!fallback_) fallback_ = std::make_shared<CFallbackFaces>(finder_);
  return fallback_;
}

std::shared_ptr<CFontRenderer> CTextModule::CreateFontRenderer() {
  // Called for its side effect: finder_ and fallback_ are set before the back ends and the
  // renderer use them.
  FallbackFaces();
  std::vector<std::shared_ptr<CFont>> backEnds = {std::make_shared<CFreeTypeFont>(),
                                                  std::make_shared<CRenderedFont>(),
                                                  std::make_shared<CSystemFont>(finder_)};
  // surfaces_ stays null when there is no screen.
  auto font = std::make_shared<CFontRenderer>(std::move(backEnds), surfaces_, fallback_);
  if (engine_) font->SetEncoding(engine_->Encoding());
  return font;
}

std::shared_ptr<CLinkableTextRenderer> CTextModule::CreateTextRenderer() {
  // Without a screen the characters still measure; they draw nowhere.
  if (!layers_) layers_ = std::make_shared<CLayerFactory>(nullptr, nullptr);
  auto renderer = std::make_shared<CLinkableTextRenderer>(CreateFontRenderer(), layers_, surfaces_);
  if (engine_) {
    renderer->SetEncoding(engine_->Encoding());
    // Each renderer gets its own seed from the engine's random sequence, cut to 32 bits.
    renderer->SetRandomSeed(static_cast<uint32_t>(engine_->NextRandom()));
  }
  return renderer;
}

}  // namespace sorbeth
