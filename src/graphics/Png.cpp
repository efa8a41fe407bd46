#include "graphics/Png.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace sorbeth {
namespace {

// Errors end the decode through the jump buffer set in DecodeSteps/EncodeSteps; nothing is printed.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The file as libpng reads it, front to back. It follows the chunk layout as the bytes pass, so
// that a chunk whose length field claims more bytes than the file still holds is refused at its
// header: libpng would otherwise allocate (and clear) the claimed length of a text chunk before
// finding the file short.
struct CPngSource {
  IImageStream& stream;
  uint64_t position;   // of the next byte libpng reads
  uint64_t end;        // the file's size
  uint64_t nextChunk;  // position of the next chunk header

  uint64_t Remaining() const { return end > position ? end - position : 0; }
};

constexpr uint64_t kSignatureSize = 8;
constexpr uint64_t kChunkHeaderSize = 8;
constexpr uint64_t kChunkCrcSize = 4;

void ReadFromStream(png_structp png, png_bytep data, size_t length) {
  auto* source = static_cast<CPngSource*>(png_get_io_ptr(png));
  if (source->stream.Read(data, length) != length) png_error(png, "truncated file");
  const uint64_t start = source->position;
  source->position += length;
  // libpng reads each chunk header whole, in one read; look at every header this read holds.
  while (source->nextChunk >= start && source->nextChunk + kChunkHeaderSize <= source->position) {
    const uint64_t header = source->nextChunk;
    const uint64_t chunkLength = BigEndian32(data + (header - start));
    const uint64_t dataStart = header + kChunkHeaderSize;
    if (dataStart + chunkLength + kChunkCrcSize > source->end) {
      png_error(png, "chunk longer than the rest of the file");
    }
    source->nextChunk = dataStart + chunkLength + kChunkCrcSize;
  }
}

void WriteToString(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

constexpr uint64_t kMaxDeflateRatio = 1032;
// Text may inflate beyond the file's own size, but not without bound.
constexpr uint64_t kMinTextLimit = 64 * 1024;
constexpr uint64_t kMaxTextLimit = 8 * 1024 * 1024;

// Limits that follow from the file: no chunk is cached and no text inflated beyond what the file
// could plausibly hold, and the ancillary chunks the engine never uses (colour profiles, gamma,
// histograms, private chunks...) are skipped as they pass, without being read into memory. The
// palette's transparency and the text chunks are still read.
void LimitAllocations(png_structp png, uint64_t fileBytes) {
  png_set_chunk_malloc_max(png, std::clamp(fileBytes, kMinTextLimit, kMaxTextLimit));
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte kTextChunks[] = {'t', 'E', 'X', 't', 0,   'z', 'T', 'X',
                                         't', 0,   'i', 'T', 'X', 't', 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kTextChunks, 3);
}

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
  const uint64_t start = stream.Tell();
  CPngSource source{stream, start, stream.GetSize(), start + kSignatureSize};
  if (setjmp(png_jmpbuf(png))) return true;
  png_set_read_fn(png, &source, ReadFromStream);
  LimitAllocations(png, source.Remaining());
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
  // Deflate turns one byte into at most 1032, so the rest of the file bounds the image data it
  // can hold; a header that claims more is refused before the surface is allocated.
  const uint64_t imageBits = uint64_t{width} * height * png_get_channels(png, info) * depth;
  if (imageBits / 8 > kMaxDeflateRatio * source.Remaining()) return true;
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
