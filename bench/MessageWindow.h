// A message window for the text benchmarks: IPA Gothic at 24 pixels, 40 x 20 characters, drawn by
// the software renderer into a 1280 x 720 frame, and page text that cycles through kana and common
// kanji.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/Layer.h"
#include "file/GameFile.h"
#include "graphics/SoftwareRenderer.h"
#include "text/FreeTypeFont.h"
#include "text/GlyphCache.h"
#include "text/LinkableTextRenderer.h"

namespace sorbeth {

inline const char* const kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
inline constexpr int kColumns = 40, kRows = 20, kSize = 24;

// Kana and common kanji, repeated to fill the page.
inline std::string PageText(int characters) {
  static const std::string kCycle =
      "\u3042\u308b\u65e5\u306e\u66ae\u65b9\u306e\u4e8b\u3067\u3042\u308b\u3002\u4e00\u4eba\u306e"
      "\u4e0b\u4eba\u304c\u3001\u7f85\u751f\u9580\u306e\u4e0b\u3067\u96e8\u3084\u307f\u3092\u5f85"
      "\u3063\u3066\u3044\u305f";
  const size_t cycle = kCycle.size() / 3;  // every character takes three bytes
  std::string text;
  for (size_t i = 0; i < static_cast<size_t>(characters); ++i) {
    text += kCycle.substr((i % cycle) * 3, 3);
  }
  return text;
}

struct CBenchWindow {
  std::shared_ptr<CSoftwareRenderer> renderer = std::make_shared<CSoftwareRenderer>();
  std::shared_ptr<CFontRenderer> font;
  CSurface frame;

  CBenchWindow() {
    auto backEnd = std::make_shared<CFreeTypeFont>();
    std::string bytes;
    if (!ReadGameFile(kGothic, bytes)) {
      backEnd->SelectBytes(kGothic, std::make_shared<const std::string>(std::move(bytes)), kSize);
    }
    auto surfaces = std::make_shared<CSurfaceFactory>();
    font = std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{backEnd}, surfaces);
    frame.Init(1280, 720, ISurface::PIXEL_X8R8G8B8, 0);
    renderer->SetRenderTarget(&frame);
  }
  std::shared_ptr<CLinkableTextRenderer> NewPage() const {
    auto text = std::make_shared<CLinkableTextRenderer>(
        font, std::make_shared<CLayerFactory>(renderer, nullptr),
        std::make_shared<CSurfaceFactory>());
    text->SetEncoding(kUtf8);
    CTextProperty p;
    p.face = p.rubyface = kGothic;
    p.size = kSize;
    p.left = 40;
    p.top = 20;
    p.width = kColumns * kSize;
    // Lines of 32 pixels with the ruby row; line breaking moves some characters down, so the
    // area has room for two lines more.
    p.height = (kRows + 2) * 32;
    text->SetProperty(p);
    return text;
  }
  void DrawFrame(CTextRenderer& text) {
    text.Update(CMatrix2D(), 255);
    text.Draw(CMatrix2D(), 255);
  }
};

}  // namespace sorbeth
