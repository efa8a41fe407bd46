/*
 * Opens font files through a shared byte cache and keeps a short most-recently-used list of
 * FreeType faces. Select reuses an open face by name. Otherwise it reads the file, which is held
 * once per process while any face uses it, and opens a new face through SelectBytes. Each success
 * moves the face to the front and passes the size and bar metrics on through Selected; the
 * charset, bold and italic arguments are ignored.
 */
#include "text/FreeTypeFont.h"

#include <map>

#include "file/GameFile.h"
#include "text/CharCode.h"

namespace sorbeth {

bool ReadSharedFontFile(const std::string& name, const CFreeTypeFont::FileReader& reader,
                        std::shared_ptr<const std::string>& bytes) {
  // Every message layer has its own back ends; a face file of several megabytes is held once.
  static std::map<std::string, std::weak_ptr<const std::string>> files;
  // operator[] inserts an empty entry for a new name; a live entry shares the bytes without a
  // read. Expired entries remain until the same name is read again.
  if (auto held = files[name].lock()) {
    bytes = std::move(held);
    return false;
  }
  std::string data;
  if (reader ? reader(name, data) : ReadGameFile(name, data)) {
    // Removes the entry that the lookup inserted, so a failed read leaves nothing behind.
    files.erase(name);
    return true;
  }
  auto shared = std::make_shared<const std::string>(std::move(data));
  files[name] = shared;
  bytes = std::move(shared);
  return false;
}

CFreeTypeFont::CFreeTypeFont(FileReader reader) : reader_(std::move(reader)) {}

bool CFreeTypeFont::Select(const std::string& face, int, int size, bool, bool) {
  for (auto it = faces_.begin(); it != faces_.end(); ++it) {
    if (it->name != face) continue;
    // A refused size returns before the splice, leaving the list order and the current face
    // unchanged.
    if (it->face->SetCellSize(size)) return true;
    // Moves the found face to the front without copying it, making it current.
    faces_.splice(faces_.begin(), faces_, it);
    Selected(size);
    return false;
  }
  std::shared_ptr<const std::string> bytes;
  if (ReadSharedFontFile(face, reader_, bytes)) return true;
  return SelectBytes(face, std::move(bytes), size);
}

bool CFreeTypeFont::SelectBytes(const std::string& face, std::shared_ptr<const std::string> bytes,
                                int size) {
  std::unique_ptr<CFreeTypeFace> made = CFreeTypeFace::FromMemory(std::move(bytes));
  // A failure leaves the current face as it was.
  if (!made || made->SetCellSize(size)) return true;
  faces_.push_front(COpenFace{face, std::move(made)});
  // The least recently used face beyond kKeptFaces is closed, releasing its share of the bytes.
  if (faces_.size() > kKeptFaces) faces_.pop_back();
  Selected(size);
  return false;
}

void CFreeTypeFont::Selected(int size) {
  size_ = static_cast<uint8_t>(size);
  const CFreeTypeFace::CMetrics m = faces_.front().face->GetMetrics();
  SetBars(m.strikeoutThickness, m.strikeoutRow, m.underlineThickness, m.underlineRow);
}

bool CFreeTypeFont::GetGlyph(uint16_t code, CGlyphBitmap& out) {
  if (faces_.empty()) return true;
  const char32_t codePoint = CharCodeToUnicode(code, encoding_);
  // Zero means the code has no Unicode mapping in this encoding.
  if (codePoint == 0) return true;
  return faces_.front().face->Render(codePoint, false, false, out);
}

}  // namespace sorbeth
