// Small image files whose headers claim far more than their bytes hold. A loader that believes
// the header allocates (and clears, or decodes) gigabytes for them; the regression tests and the
// fuzz seeds use the same bytes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace sorbeth::test {

inline void AppendBigEndian32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// A PNG chunk whose length field says `declaredLength` while `data` follows (with its checksum
// only when the chunk is whole).
inline void AppendPngChunk(std::string& out, const char* type, const std::string& data,
                           uint32_t declaredLength) {
  AppendBigEndian32(out, declaredLength);
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  if (declaredLength == data.size()) {
    AppendBigEndian32(out,
                      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                  static_cast<uInt>(typed.size()))));
  }
}

inline std::string PngHeader(uint32_t width, uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  AppendBigEndian32(ihdr, width);
  AppendBigEndian32(ihdr, height);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, not interlaced
  AppendPngChunk(out, "IHDR", ihdr, 13);
  return out;
}

// 44 bytes: a valid signature and header, then a text chunk whose length field claims 0x7FFFFFF0
// bytes, of which three are there.
inline std::string PngWithHugeTextChunk() {
  std::string out = PngHeader(16, 16);
  AppendPngChunk(out, "tEXt", "abc", 0x7FFFFFF0u);
  return out;
}

// A whole, checksummed file declaring 16383 x 16383 RGBA pixels whose image data is one tiny
// deflate stream: far too little to fill the image.
inline std::string PngWithTinyImageData() {
  std::string out = PngHeader(16383, 16383);
  const std::string zlibStream("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);  // one zero byte
  AppendPngChunk(out, "IDAT", zlibStream, static_cast<uint32_t>(zlibStream.size()));
  AppendPngChunk(out, "IEND", "", 0);
  return out;
}

// A baseline JPEG of `width` x `height` with three components: start of image, one quantisation
// table, the frame header and the scan header, then nothing (no entropy-coded data, no end
// marker; the decoder's standard Huffman tables apply). 104 bytes.
inline std::string JpegHeaderWithoutData(uint16_t width, uint16_t height) {
  std::string out("\xFF\xD8", 2);
  out += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  out += std::string("\xFF\xC0\x00\x11\x08", 5);
  out += {static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
          static_cast<char>(width >> 8), static_cast<char>(width & 0xFF), '\x03'};
  for (char component : {'\x01', '\x02', '\x03'}) out += {component, '\x11', '\x00'};
  out += std::string("\xFF\xDA\x00\x0C\x03", 5);
  for (char component : {'\x01', '\x02', '\x03'}) out += {component, '\x00'};
  out += std::string("\x00\x3F\x00", 3);
  return out;
}

}  // namespace sorbeth::test
