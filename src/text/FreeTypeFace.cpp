#include "text/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>

namespace sorbeth {
namespace {

// The one library of the process. It is never released: faces in process-wide caches may be
// destroyed during static destruction, after any other object could have released it.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library created = nullptr;
    if (FT_Init_FreeType(&created)) created = nullptr;
    return created;
  }();
  return library;
}

// A 26.6 value in whole pixels, rounded.
int Pixels(FT_Pos value) {
  return static_cast<int>((value + 32) >> 6);
}

}  // namespace

CFreeTypeFace::CFreeTypeFace(FT_FaceRec_* face, std::shared_ptr<const std::string> bytes)
    : face_(face), bytes_(std::move(bytes)) {}

CFreeTypeFace::~CFreeTypeFace() {
  FT_Done_Face(face_);
}

std::unique_ptr<CFreeTypeFace> CFreeTypeFace::FromMemory(std::shared_ptr<const std::string> bytes,
                                                         int index) {
  FT_Library library = Library();
  if (!library || !bytes || bytes->empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes->data()),
                         static_cast<FT_Long>(bytes->size()), index, &face)) {
    return nullptr;
  }
  return std::unique_ptr<CFreeTypeFace>(new CFreeTypeFace(face, std::move(bytes)));
}

std::unique_ptr<CFreeTypeFace> CFreeTypeFace::FromPath(const std::string& path, int index) {
  FT_Library library = Library();
  if (!library) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), index, &face)) return nullptr;
  return std::unique_ptr<CFreeTypeFace>(new CFreeTypeFace(face, nullptr));
}

bool CFreeTypeFace::SetCellSize(int size) {
  if (size <= 0) return true;
  if (size == cellSize_) return false;
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, static_cast<FT_Long>(size) << 6, 0, 0};
  if (FT_Request_Size(face_, &request)) return true;
  cellSize_ = size;
  const FT_Size_Metrics& metrics = face_->size->metrics;
  ascent_ = face_->units_per_EM != 0 ? face_->ascender * metrics.y_ppem / face_->units_per_EM
                                     : Pixels(metrics.ascender);
  return false;
}

bool CFreeTypeFace::HasGlyph(char32_t codePoint) const {
  return FT_Get_Char_Index(face_, codePoint) != 0;
}

bool CFreeTypeFace::Render(char32_t codePoint, bool embolden, bool oblique, CGlyphBitmap& out) {
  if (cellSize_ == 0) return true;
  const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
  // Index 0 is the "missing glyph" box: the character is not in this face.
  if (index == 0) return true;
  const bool synthesise = embolden || oblique;
  if (FT_Load_Glyph(face_, index, synthesise ? FT_LOAD_DEFAULT : FT_LOAD_RENDER)) return true;
  FT_GlyphSlot slot = face_->glyph;
  if (synthesise) {
    if (oblique && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    if (embolden) FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) {
      return true;
    }
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  const int stride = std::abs(bitmap.pitch);
  // Row y of the bitmap, top row first, whatever the flow of the buffer.
  auto row = [&](int y) -> const uint8_t* {
    return bitmap.pitch >= 0 ? bitmap.buffer + static_cast<size_t>(y) * stride
                             : bitmap.buffer + static_cast<size_t>(rows - 1 - y) * stride;
  };
  out = CGlyphBitmap();
  out.width = width;
  out.rows = rows;
  out.bytesPerPixel = 1;
  out.pitch = width;
  if (width > 0 && rows > 0) {
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256 && bitmap.pitch > 0) {
      out.bits = bitmap.buffer;
      out.pitch = bitmap.pitch;
    } else {
      buffer_.assign(static_cast<size_t>(width) * rows, 0);
      for (int y = 0; y < rows; ++y) {
        const uint8_t* src = row(y);
        uint8_t* dst = buffer_.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
          switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO:
              dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
              break;
            case FT_PIXEL_MODE_GRAY:
              dst[x] = static_cast<uint8_t>(
                  bitmap.num_grays > 1 ? src[x] * 255 / (bitmap.num_grays - 1) : src[x]);
              break;
            case FT_PIXEL_MODE_BGRA:
              dst[x] = src[x * 4 + 3];
              break;
            default:
              return true;
          }
        }
      }
      out.bits = buffer_.data();
    }
  }
  out.advance = Pixels(slot->advance.x);
  out.cellHeight = cellSize_;
  // The cell starts at the pen position and the ascender; ink left of or above it is kept by
  // moving the bitmap in.
  out.left = std::max(0, slot->bitmap_left);
  out.top = std::max(0, ascent_ - slot->bitmap_top);
  out.FitCell();
  return false;
}

CFreeTypeFace::CMetrics CFreeTypeFace::GetMetrics() const {
  CMetrics m;
  if (cellSize_ == 0) return m;
  const FT_Size_Metrics& metrics = face_->size->metrics;
  auto scaleY = [&](FT_Short units) { return Pixels(FT_MulFix(units, metrics.y_scale)); };
  auto scaleX = [&](FT_Short units) { return Pixels(FT_MulFix(units, metrics.x_scale)); };
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  const bool hasOs2 = os2 && os2->version != 0xFFFF;
  // Faces without the tables get bars where a typical face has them.
  const int strikeoutPosition = hasOs2 ? scaleY(os2->yStrikeoutPosition) : cellSize_ / 4;
  m.strikeoutThickness = std::max(1, hasOs2 ? scaleY(os2->yStrikeoutSize) : cellSize_ / 20);
  m.strikeoutRow = ascent_ - strikeoutPosition;
  const bool hasUnderline = face_->underline_thickness > 0;
  const int underlinePosition =
      hasUnderline ? scaleY(face_->underline_position) : -std::max(1, cellSize_ / 10);
  m.underlineThickness = std::max(1, hasUnderline ? scaleY(face_->underline_thickness) : 0);
  // Some faces (IPA Gothic) put the underline just below the cell; it is drawn on the cell's last
  // rows instead, or an underline asked for would never show.
  m.underlineRow =
      std::max(0, std::min(ascent_ - underlinePosition, cellSize_ - m.underlineThickness));
  m.averageWidth = hasOs2 && os2->xAvgCharWidth > 0 ? scaleX(os2->xAvgCharWidth) : cellSize_ / 2;
  return m;
}

bool CFreeTypeFace::IsBold() const {
  return face_->style_flags & FT_STYLE_FLAG_BOLD;
}

bool CFreeTypeFace::IsItalic() const {
  return face_->style_flags & FT_STYLE_FLAG_ITALIC;
}

}  // namespace sorbeth
