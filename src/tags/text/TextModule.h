// Text as an engine module: it makes the fonts and text renderers of message layers (font files
// of the game, pre-rendered fonts, installed fonts through fontconfig, and the fallback faces
// they share), and handles the `prohibit` tag, which sets the line-breaking characters of the
// current message layer.
#pragma once

#include <functional>
#include <memory>

#include "engine/EngineModule.h"
#include "platform/FontFinder.h"
#include "text/FallbackFaces.h"
#include "text/FontRenderer.h"
#include "text/LinkableTextRenderer.h"

namespace sorbeth {

class CScriptBlock;

class CTextModule : public IEngineModule {
 public:
  // `finder` locates installed fonts; the fontconfig finder when null.
  explicit CTextModule(std::shared_ptr<IFontFinder> finder = nullptr);
  ~CTextModule() override;

  // Takes the screen's factories (when the engine has a screen) and registers `prohibit`.
  void RegisterTags(CSorbeth& engine) override;

  // A font with the three back ends in their order (font file, ".rft", installed font) and the
  // shared fallback faces, in the engine's encoding.
  std::shared_ptr<CFontRenderer> CreateFontRenderer();
  // A text renderer (with links) with a font of its own, in the engine's encoding.
  std::shared_ptr<CLinkableTextRenderer> CreateTextRenderer();

  // The faces that draw what a font lacks, led by the installed Japanese gothic face (the text
  // field draws with them).
  std::shared_ptr<CFallbackFaces> FallbackFaces();

  // The renderer of the current message layer, which `prohibit` acts on.
  void SetCurrentRenderer(std::shared_ptr<CTextRenderer> renderer) {
    current_ = std::move(renderer);
  }
  const std::shared_ptr<CTextRenderer>& GetCurrentRenderer() const { return current_; }
  // Called with every `prohibit` tag that is not replayed (the page record keeps it).
  void SetProhibitRecorder(std::function<void(const CScriptBlock&)> recorder) {
    recorder_ = std::move(recorder);
  }

 private:
  class CTags;

  CSorbeth* engine_ = nullptr;
  std::shared_ptr<IFontFinder> finder_;
  std::shared_ptr<CFallbackFaces> fallback_;
  std::shared_ptr<ISurfaceFactory> surfaces_;
  std::shared_ptr<ILayerFactory> layers_;
  std::shared_ptr<CTextRenderer> current_;
  std::function<void(const CScriptBlock&)> recorder_;
};

}  // namespace sorbeth
