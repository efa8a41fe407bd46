// Scenario text on its way into a message window: the text layout of a window with links, fed the
// way the text tags feed it. The first byte picks the encoding (bit 0: Shift_JIS or UTF-8) and
// vertical writing (bit 1); then one operation a line:
//   "#font NAME=VALUE ..."  the style attributes of a `font` tag
//   "#ruby BASE|RUBY"       a block with its ruby
//   "#rt"  a new line; "#rp"  a new page; "#link" and "#/link"  a link begins and ends
//   anything else           text to print
// A font of plain boxes stands in for a real face, so that only the layout is under test.
#include <map>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "display/Layer.h"
#include "text/FontProperty.h"
#include "text/GlyphCache.h"
#include "text/LinkableTextRenderer.h"

using namespace sorbeth;

namespace {

class CBoxFont : public CFont {
 public:
  bool Select(const std::string&, int, int size, bool, bool) override {
    size_ = static_cast<uint8_t>(size);
    return false;
  }
  bool GetGlyph(uint16_t code, CGlyphBitmap& out) override {
    if (size_ == 0) return true;
    const int advance = code < 256 ? size_ / 2 + 1 : size_;
    bits_.assign(static_cast<size_t>(advance) * size_, 255);
    out = CGlyphBitmap();
    out.bits = bits_.data();
    out.advance = advance;
    out.cellHeight = size_;
    out.width = advance;
    out.rows = size_;
    out.pitch = advance;
    return false;
  }

 private:
  uint8_t size_ = 0;
  std::vector<uint8_t> bits_;
};

std::map<std::string, std::string> Attributes(std::string_view line) {
  std::map<std::string, std::string> attributes;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view pair = line.substr(at, end - at);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos) {
      attributes[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    }
    at = end + 1;
  }
  return attributes;
}

bool Starts(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// The promise of Print and PrintUnit: a character count or one of the two failures.
void CheckResult(int result) {
  fuzz::Require(
      result >= 0 || result == CTextRenderer::kUnitTooWide || result == CTextRenderer::kPageFull,
      "printing gives a count or a known failure");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The glyph cache is process-wide: start every input from an empty one.
  CGlyphCache::Instance().Clear();
  const TextEncoding encoding = data[0] % 2 == 0 ? kShiftJis : kUtf8;
  auto font = std::make_shared<CFontRenderer>(
      std::vector<std::shared_ptr<CFont>>{std::make_shared<CBoxFont>()},
      std::make_shared<CSurfaceFactory>());
  font->SetEncoding(encoding);
  auto text = std::make_shared<CLinkableTextRenderer>(
      font, std::make_shared<CLayerFactory>(nullptr, nullptr), std::make_shared<CSurfaceFactory>());
  text->SetEncoding(encoding);
  CFontProperty property;
  property.face = property.rubyface = "box";
  property.width = 200;
  property.height = 120;
  property.vertical = (data[0] & 2) != 0;
  text->SetProperty(property);

  std::string_view input = fuzz::AsText(data + 1, size - 1);
  int operations = 0;
  while (!input.empty() && operations++ < 256) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (Starts(line, "#font ")) {
      CFontProperty next(text->GetProperty());
      next.SetFromAttributes(Attributes(line.substr(6)));
      // A style far beyond any window only makes the run slow.
      if (next.size > 64 || next.rubysize > 64) continue;
      text->SetProperty(next);
    } else if (Starts(line, "#ruby ")) {
      const std::string_view block = line.substr(6);
      const size_t bar = block.find('|');
      CheckResult(text->PrintUnit(block.substr(0, bar), bar == std::string_view::npos
                                                            ? std::string_view()
                                                            : block.substr(bar + 1)));
    } else if (line == "#rt") {
      text->NewLine();
    } else if (line == "#rp") {
      text->ClearPage();
    } else if (line == "#link") {
      text->BeginLink([] {});
    } else if (line == "#/link") {
      text->EndLink();
    } else {
      size_t failedAt = 0;
      const int result = text->Print(line, &failedAt);
      CheckResult(result);
      if (result < 0) fuzz::Require(failedAt <= line.size(), "a failure points into the text");
    }
  }
  // Laying the page out and passing the pointer over it must hold for any text.
  text->Update(CMatrix2D(), 255);
  text->UpdateLinks(10, 10, true);
  for (const auto& link : text->GetLinks()) {
    for (const auto& c : link->GetChars()) {
      fuzz::Require(c->GetAdvance() >= 0, "a linked character has an advance");
    }
  }
  return 0;
}
