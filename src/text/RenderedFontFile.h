// One glyph of a pre-rendered font file, read as a file of its own: after OpenGlyph the reads,
// seeks and the size are those of the glyph's image bytes. The ".rft" file is opened through the
// file layer (loose or inside an archive) or through the opener given, so the reader also works
// on bytes in memory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "file/File.h"
#include "text/RenderedFontFormat.h"

namespace sorbeth {

class CRenderedFontFile : public CFile {
 public:
  // Opens a game file by name; null when it cannot be opened.
  using Opener = std::function<std::unique_ptr<CFile>(const std::string& name)>;

  // Files come from the file layer unless another opener is given.
  explicit CRenderedFontFile(Opener opener = {});

  std::unique_ptr<CFile> Clone(bool copyState) const override;
  // The header entry (code 0) of `name`.
  bool Open(const std::string& name) override { return OpenGlyph(name, 0); }
  // Opens the entry of `code` in the file `name` (or `name` + ".rft"). True when the file is
  // missing or not a pre-rendered font, the code is outside its ranges, or the entry is empty or
  // lies outside the file.
  bool OpenGlyph(const std::string& name, uint32_t code);
  size_t Read(void* buffer, size_t count) override;
  int Seek(int64_t offset, int origin) override;
  int64_t Tell() override { return source_ ? position_ : -1; }
  int64_t GetSize() override { return source_ ? length_ : -1; }
  int Close() override;

  RftMagic GetMagic() const { return magic_; }

  // Whether the "rft3" file `name` is indexed by UTF-16 units: its header is read the first time
  // and the answer kept for the rest of the run. False for files without a header.
  static bool IsUnicodeFile(const std::string& name, CFile& file, RftMagic magic);
  // Forgets the remembered headers (a test writing a file again under the same name).
  static void ForgetHeaders();

 private:
  // The glyph bytes of `entry` of the open file: true when they are absent or damaged.
  static bool ReadEntry(CFile& file, uint32_t number, uint64_t& offset, uint64_t& length);

  Opener opener_;
  std::unique_ptr<CFile> source_;
  RftMagic magic_ = RftMagic::kNone;
  uint32_t code_ = 0;
  int64_t start_ = 0;
  int64_t length_ = 0;
  int64_t position_ = 0;
};

// Reads the bytes of the glyph entry of `code` of the ".rft" file `name` whole; true when there
// is no such entry (or its bytes cannot be read). The header entry is limited to 64 KiB, a glyph
// image to 16 MiB.
bool ReadRenderedGlyph(CRenderedFontFile& file, const std::string& name, uint32_t code,
                       std::string& bytes);

}  // namespace sorbeth
