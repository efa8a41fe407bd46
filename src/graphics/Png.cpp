#include "graphics/Png.h"

#include <png.h>

#include <cstring>

namespace sorbeth {
namespace {

// Errors end the decode through the jump buffer set in DecodeSteps/EncodeSteps; nothing is printed.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void ReadFromStream(png_structp png, png_bytep data, size_t length) {
  auto* stream = static_cast<IImageStream*>(png_get_io_ptr(png));
  if (stream->Read(data, length) != length) png_error(png, "truncated file");
}

void WriteToString(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

}  // namespace

void CPng::GetExtensions(std::vector<std::string>& list) const {
  list.push_back("png");
  list.push_back("PNG");
}

bool CPng::Load(ISurface* surface, IImageStream& file) {
  text_.clear();
  uint8_t head[16];
  const uint64_t start = file.Tell();
  if (file.Read(head, sizeof head) != sizeof head) return true;
  if (std::memcmp(head, "\x89PNG", 4) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return true;
  if (file.Seek(start)) return true;
  if (!readWholeFile_) return Decode(surface, file);
  std::string bytes;
  if (ReadWholeStream(file, bytes, uint64_t{1} << 31)) return true;
  CMemoryImageStream memory(bytes.data(), bytes.size());
  return Decode(surface, memory);
}

bool CPng::Decode(ISurface* surface, IImageStream& stream) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return true;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return true;
  }
  lockedSurface_ = nullptr;
  const bool failed = DecodeSteps(png, info, surface, stream);
  if (lockedSurface_) lockedSurface_->Unlock();
  lockedSurface_ = nullptr;
  rows_.clear();
  png_destroy_read_struct(&png, &info, nullptr);
  return failed;
}

// Only trivially destructible locals here: an error longjmps back to the setjmp below.
bool CPng::DecodeSteps(void* pngHandle, void* infoHandle, ISurface* surface, IImageStream& stream) {
  auto png = static_cast<png_structp>(pngHandle);
  auto info = static_cast<png_infop>(infoHandle);
  if (setjmp(png_jmpbuf(png))) return true;
  png_set_read_fn(png, &stream, ReadFromStream);
  png_read_info(png, info);
  CollectText(png, info);
  if (!surface) return false;

  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
  ISurface::PIXEL_BITS bits;
  if (depth == 16) png_set_strip_16(png);
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
      bits = ISurface::PIXEL_A8;
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      break;
    case PNG_COLOR_TYPE_RGB:
      bits = ISurface::PIXEL_X8R8G8B8;
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      break;
    case PNG_COLOR_TYPE_PALETTE:
      png_set_palette_to_rgb(png);
      if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        bits = ISurface::PIXEL_A8R8G8B8;
        png_set_tRNS_to_alpha(png);
      } else {
        bits = ISurface::PIXEL_X8R8G8B8;
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      }
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      bits = ISurface::PIXEL_A8R8G8B8;
      png_set_gray_to_rgb(png);
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      bits = ISurface::PIXEL_A8R8G8B8;
      break;
    default:
      return true;
  }
  png_set_bgr(png);
  const int bpp = BytesPerPixel(bits);
  if (uint64_t{width} * height * bpp > ISurface::kMaxBufferSize) return true;
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * bpp) return true;
  if (surface->Init(static_cast<int>(width), static_cast<int>(height), bits, 0)) return true;
  surface->Lock();
  lockedSurface_ = surface;
  rows_.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows_[y] = surface->GetLine(static_cast<int>(y));
    if (!rows_[y]) return true;
  }
  png_read_image(png, rows_.data());
  png_read_end(png, info);
  CollectText(png, info);
  surface->OnPixelsWritten();
  return false;
}

void CPng::CollectText(void* pngHandle, void* infoHandle) {
  png_textp chunks = nullptr;
  const int count = png_get_text(static_cast<png_structp>(pngHandle),
                                 static_cast<png_infop>(infoHandle), &chunks, nullptr);
  for (int i = 0; i < count; ++i) {
    const png_text& t = chunks[i];
    const size_t length =
        t.compression == PNG_ITXT_COMPRESSION_NONE || t.compression == PNG_ITXT_COMPRESSION_zTXt
            ? t.itxt_length
            : t.text_length;
    text_[t.key ? t.key : ""] = t.text ? std::string(t.text, length) : std::string();
  }
}

bool CPng::Save(const ISurface* surface, std::string& out, int compressionLevel) {
  return Save(surface, out, compressionLevel, TextMap());
}

bool CPng::Save(const ISurface* surface, std::string& out, int compressionLevel,
                const TextMap& text) {
  out.clear();
  if (!surface || surface->GetWidth() <= 0 || surface->GetHeight() <= 0 || !surface->GetLine(0)) {
    return true;
  }
  textStorage_.clear();
  for (const auto& [key, value] : text) {
    textStorage_.push_back(key);
    textStorage_.push_back(value);
  }
  textPointers_.clear();
  for (std::string& s : textStorage_) textPointers_.push_back(s.data());

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return true;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return true;
  }
  out.reserve(102400);
  const bool failed = EncodeSteps(png, info, surface, out, compressionLevel);
  png_destroy_write_struct(&png, &info);
  textStorage_.clear();
  textPointers_.clear();
  if (failed) out.clear();
  return failed;
}

bool CPng::EncodeSteps(void* pngHandle, void* infoHandle, const ISurface* surface, std::string& out,
                       int level) {
  auto png = static_cast<png_structp>(pngHandle);
  auto info = static_cast<png_infop>(infoHandle);
  if (setjmp(png_jmpbuf(png))) return true;
  png_set_write_fn(png, &out, WriteToString, FlushNothing);
  int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  if (surface->GetPixelBits() == ISurface::PIXEL_A8) colourType = PNG_COLOR_TYPE_GRAY;
  if (surface->GetPixelBits() == ISurface::PIXEL_X8R8G8B8) colourType = PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface->GetWidth()),
               static_cast<png_uint_32>(surface->GetHeight()), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, level);
  for (size_t i = 0; i + 1 < textPointers_.size(); i += 2) {
    png_text chunk{};
    chunk.compression = PNG_TEXT_COMPRESSION_NONE;
    chunk.key = textPointers_[i];
    chunk.text = textPointers_[i + 1];
    chunk.text_length = std::strlen(textPointers_[i + 1]);
    png_set_text(png, info, &chunk, 1);
  }
  png_write_info(png, info);
  if (colourType != PNG_COLOR_TYPE_GRAY) png_set_bgr(png);
  if (colourType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < surface->GetHeight(); ++y) {
    png_write_row(png, surface->GetLine(y));
  }
  png_write_end(png, info);
  return false;
}

}  // namespace sorbeth
