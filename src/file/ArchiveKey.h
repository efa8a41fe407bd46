// The key that scrambles "pf3" archive indexes. It is a build setting (SORBETH_PF3_KEY, 40
// hexadecimal digits) so that a game can ship with its own key; the engine and the archive writer
// read the same setting.
#pragma once

#include <array>
#include <cstdint>

namespace sorbeth {

using ArchiveIndexKey = std::array<uint8_t, 20>;

namespace archive_key_detail {

constexpr int HexValue(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}

constexpr bool IsKeyText(const char* hex) {
  for (int i = 0; i < 40; ++i) {
    if (HexValue(hex[i]) < 0) return false;
  }
  return hex[40] == '\0';
}

constexpr ArchiveIndexKey ParseKey(const char* hex) {
  ArchiveIndexKey key{};
  for (int i = 0; i < 20; ++i) {
    key[i] = static_cast<uint8_t>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
  }
  return key;
}

}  // namespace archive_key_detail

#ifndef SORBETH_PF3_KEY_HEX
#error "SORBETH_PF3_KEY_HEX must be defined by the build (CMake cache variable SORBETH_PF3_KEY)"
#endif
static_assert(archive_key_detail::IsKeyText(SORBETH_PF3_KEY_HEX),
              "SORBETH_PF3_KEY_HEX must be exactly 40 hexadecimal digits");

// Fixed for the life of the process; not derived from any archive.
inline constexpr ArchiveIndexKey kArchiveIndexKey =
    archive_key_detail::ParseKey(SORBETH_PF3_KEY_HEX);

// XORs byte i of `data` with byte (i mod 20) of the key; the same call scrambles and unscrambles.
inline void ScrambleArchiveIndex(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] ^= kArchiveIndexKey[i % kArchiveIndexKey.size()];
}

}  // namespace sorbeth
