// PNG decoding into surfaces and encoding of surfaces (screenshots), through libpng.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "graphics/GraphicLoader.h"

namespace sorbeth {

class CPng : public IGraphicLoader {
 public:
  using TextMap = std::map<std::string, std::string>;

  void GetExtensions(std::vector<std::string>& list) const override;
  // Greyscale -> PIXEL_A8; RGB -> PIXEL_X8R8G8B8 (fourth byte 255); palette -> PIXEL_A8R8G8B8
  // with a transparency chunk, else PIXEL_X8R8G8B8; grey+alpha and RGBA -> PIXEL_A8R8G8B8.
  // 16-bit samples keep their high byte. With a null surface only the header and the text chunks
  // before the image data are read. A broken, truncated or oversized file fails.
  bool Load(ISurface* surface, IImageStream& file) override;

  // The text chunks (tEXt, zTXt, iTXt) of the last image read: keyword -> text.
  const TextMap& GetTextMap() const { return text_; }
  // Read the whole file into memory before decoding (default: stream from the file).
  void SetReadWholeFile(bool on) { readWholeFile_ = on; }

  // Encodes the surface as an 8-bit PNG without filtering at the zlib level given (-1: the
  // library default) into `out`, each text entry as an uncompressed text chunk. Coverage surfaces
  // become grey, opaque ones RGB, straight-alpha ones RGBA. True on failure.
  bool Save(const ISurface* surface, std::string& out, int compressionLevel, const TextMap& text);
  bool Save(const ISurface* surface, std::string& out, int compressionLevel);

 private:
  bool Decode(ISurface* surface, IImageStream& stream);
  bool DecodeSteps(void* png, void* info, ISurface* surface, IImageStream& stream);
  void CollectText(void* png, void* info);
  bool EncodeSteps(void* png, void* info, const ISurface* surface, std::string& out, int level);

  TextMap text_;
  bool readWholeFile_ = false;
  // Kept in the object rather than on the stack: libpng reports errors with longjmp.
  std::vector<uint8_t*> rows_;
  std::vector<std::string> textStorage_;
  std::vector<char*> textPointers_;
  ISurface* lockedSurface_ = nullptr;
};

}  // namespace sorbeth
