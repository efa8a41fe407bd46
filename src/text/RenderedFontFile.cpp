/*
 * Presents one entry of a pre-rendered font file as a file of its own. OpenGlyph opens the whole
 * file through the opener, checks its magic, maps the code to an index entry and keeps that
 * entry's offset and length. After that, Read, Seek, Tell and GetSize work only inside those
 * bytes. Whether an "rft3" file is indexed by UTF-16 is read from its header once and kept by name
 * in a map shared by all readers.
 */
#include "text/RenderedFontFile.h"

#include <cstring>
#include <map>

#include "file/PackFile.h"

namespace sorbeth {
namespace {

constexpr int64_t kMaxHeaderBytes = 64 * 1024;
constexpr int64_t kMaxGlyphBytes = 16 * 1024 * 1024;

std::map<std::string, bool>& UnicodeFiles() {
  static std::map<std::string, bool> files;
  return files;
}

// The top byte is widened before its shift so bit 31 can be set without overflowing an int; bytes
// 10 00 00 00 give 16.
uint32_t LittleEndian32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

// True on failure, short reads included; positions beyond INT64_MAX are refused because Seek takes
// a signed offset.
bool ReadAt(CFile& file, uint64_t position, void* buffer, size_t count) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return true;
  if (file.Seek(static_cast<int64_t>(position), 0) != 0) return true;
  return file.Read(buffer, count) != count;
}

std::unique_ptr<CFile> OpenGameFile(const std::string& name) {
  auto file = std::make_unique<CSorbethPackFile>();
  if (file->Open(name)) return nullptr;
  return file;
}

}  // namespace

CRenderedFontFile::CRenderedFontFile(Opener opener) : opener_(std::move(opener)) {
  if (!opener_) opener_ = OpenGameFile;
}

// A stateful copy clones the source so its position moves on its own; when the source cannot be
// cloned the copy is closed, and without copyState it starts closed.
std::unique_ptr<CFile> CRenderedFontFile::Clone(bool copyState) const {
  auto copy = std::make_unique<CRenderedFontFile>(opener_);
  if (copyState && source_) {
    copy->source_ = source_->Clone(true);
    copy->magic_ = magic_;
    copy->code_ = code_;
    copy->start_ = start_;
    copy->length_ = length_;
    copy->position_ = position_;
    if (!copy->source_) copy->Close();
  }
  return copy;
}

bool CRenderedFontFile::ReadEntry(CFile& file, uint32_t number, uint64_t& offset,
                                  uint64_t& length) {
  uint8_t entry[kRftEntrySize];
  // Entry 3, for example, is read at 4 + 8 * 3 = 28.
  if (ReadAt(file, RftEntryPosition(number), entry, sizeof(entry))) return true;
  offset = LittleEndian32(entry);
  length = LittleEndian32(entry + 4);
  const int64_t size = file.GetSize();
  // An empty entry is a code the file has no glyph for; one reaching past the end is damage.
  return length == 0 || size < 0 || offset + length > static_cast<uint64_t>(size);
}

bool CRenderedFontFile::IsUnicodeFile(const std::string& name, CFile& file, RftMagic magic) {
  if (magic != RftMagic::kRft3) return false;
  auto it = UnicodeFiles().find(name);
  if (it != UnicodeFiles().end()) return it->second;
  bool unicode = false;
  uint64_t offset = 0, length = 0;
  // The header is the entry of code 0, the first entry in both range sets.
  if (!ReadEntry(file, 0, offset, length) && length <= static_cast<uint64_t>(kMaxHeaderBytes)) {
    std::string text(static_cast<size_t>(length), '\0');
    if (!ReadAt(file, offset, text.data(), text.size())) unicode = ParseRftHeader(text).unicode;
  }
  // A failed header read is remembered as false too, so each name is looked up once until
  // ForgetHeaders clears the map.
  UnicodeFiles()[name] = unicode;
  return unicode;
}

void CRenderedFontFile::ForgetHeaders() {
  UnicodeFiles().clear();
}

bool CRenderedFontFile::OpenGlyph(const std::string& name, uint32_t code) {
  // Closing first leaves the reader closed whenever any later step fails.
  Close();
  std::unique_ptr<CFile> file = opener_(name);
  if (!file) file = opener_(name + ".rft");
  if (!file) return true;
  char head[kRftMagicSize];
  if (ReadAt(*file, 0, head, sizeof(head))) return true;
  const RftMagic magic = ParseRftMagic(std::string_view(head, sizeof(head)));
  if (magic == RftMagic::kNone) return true;
  uint32_t number = 0;
  uint64_t offset = 0, length = 0;
  if (!RftEntryNumber(magic, IsUnicodeFile(name, *file, magic), code, number) ||
      ReadEntry(*file, number, offset, length)) {
    return true;
  }
  source_ = std::move(file);
  name_ = name;
  magic_ = magic;
  code_ = code;
  start_ = static_cast<int64_t>(offset);
  length_ = static_cast<int64_t>(length);
  position_ = 0;
  return false;
}

size_t CRenderedFontFile::Read(void* buffer, size_t count) {
  if (!source_ || position_ >= length_) return 0;
  const size_t n =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), length_ - position_));
  // position_ is the only record of where reading stands, so the source is sought to it on every
  // read; a read of 50 at position 90 of a 100-byte glyph returns at most 10.
  if (source_->Seek(start_ + position_, 0) != 0) return 0;
  const size_t got = source_->Read(buffer, n);
  position_ += static_cast<int64_t>(got);
  return got;
}

int CRenderedFontFile::Seek(int64_t offset, int origin) {
  if (!source_) return -1;
  int64_t base = 0;
  if (origin == 1) base = position_;
  if (origin == 2) base = length_;
  if (origin < 0 || origin > 2) return -1;
  // Positions stay inside the glyph's bytes.
  if (offset < -base || offset > length_ - base) return -1;
  // With origin 2 on a 100-byte glyph, offset -10 gives position 90 and offset 1 is refused.
  position_ = base + offset;
  return 0;
}

int CRenderedFontFile::Close() {
  const bool wasOpen = source_ != nullptr;
  source_.reset();
  name_.clear();
  magic_ = RftMagic::kNone;
  start_ = length_ = position_ = 0;
  // Returns -1 when nothing was open; code_ keeps its last value.
  return wasOpen ? 0 : -1;
}

bool ReadRenderedGlyph(CRenderedFontFile& file, const std::string& name, uint32_t code,
                       std::string& bytes) {
  if (file.OpenGlyph(name, code)) return true;
  const int64_t size = file.GetSize();
  if (size <= 0 || size > (code == 0 ? kMaxHeaderBytes : kMaxGlyphBytes)) return true;
  bytes.assign(static_cast<size_t>(size), '\0');
  return file.Read(bytes.data(), bytes.size()) != bytes.size();
}

}  // namespace sorbeth
