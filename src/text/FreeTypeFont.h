// The font-file back end: the face names a TrueType or OpenType file among the game's files
// (loose or inside an archive). The file is read whole into memory once and drawn by FreeType.
// Bold and italic are not synthesised here: a game that wants them ships those faces.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "text/Font.h"
#include "text/FreeTypeFace.h"

namespace sorbeth {

class CFreeTypeFont : public CFont {
 public:
  // Reads a whole game file; true on failure.
  using FileReader = std::function<bool(const std::string& name, std::string& bytes)>;

  // Game files are read through the file layer unless another reader is given.
  explicit CFreeTypeFont(FileReader reader = {});

  // Opens the font file `face` (kept with the few faces used last, so switching between a base
  // and a ruby face costs no file read) and requests the cell of `size` pixels. A file that is
  // missing or not a font fails and leaves the current face as it was.
  bool Select(const std::string& face, int charset, int size, bool bold, bool italic) override;
  bool GetGlyph(uint16_t code, CGlyphBitmap& out) override;

  // Select on a font file already in memory, under the name `face`.
  bool SelectBytes(const std::string& face, std::shared_ptr<const std::string> bytes, int size);

 private:
  struct COpenFace {
    std::string name;
    std::unique_ptr<CFreeTypeFace> face;
  };
  static constexpr size_t kKeptFaces = 4;

  // The front face became current at `size`.
  void Selected(int size);

  FileReader reader_;
  // Most recently used first; the front is the current face.
  std::list<COpenFace> faces_;
};

// The bytes of the font file `name`, shared by every face made from it while any of them lives.
// True when the file cannot be read.
bool ReadSharedFontFile(const std::string& name, const CFreeTypeFont::FileReader& reader,
                        std::shared_ptr<const std::string>& bytes);

}  // namespace sorbeth
