// Pre-rendered font files (".rft"): the header entry and glyph entries read the way the font
// back end reads them, for the codes named by the first four bytes and a few fixed ones.
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "file/MemoryFile.h"
#include "text/RenderedFontFile.h"

using namespace sorbeth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t chosen =
      data[0] | data[1] << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24;
  auto files = std::make_shared<const CMemoryFile::Files>(
      CMemoryFile::Files{{"fuzz.rft", std::string(fuzz::AsText(data + 4, size - 4))}});
  CRenderedFontFile::ForgetHeaders();  // the remembered headers are process-wide
  CRenderedFontFile file([files](const std::string& name) -> std::unique_ptr<CFile> {
    auto opened = std::make_unique<CMemoryFile>(files);
    if (opened->Open(name)) return nullptr;
    return opened;
  });
  for (uint32_t code : {uint32_t{0}, uint32_t{'A'}, uint32_t{0x82A0}, uint32_t{0x3042}, chosen}) {
    std::string bytes;
    if (ReadRenderedGlyph(file, "fuzz", code, bytes)) continue;
    fuzz::Require(bytes.size() <= (16u << 20), "a glyph entry stays within its bound");
  }
  return 0;
}
