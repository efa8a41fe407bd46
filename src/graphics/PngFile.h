// Writing a B,G,R,A frame as a PNG file (captured frames of the headless runtime).
#pragma once

#include <cstdint>
#include <string>

namespace sorbeth {

// Encodes the opaque colour of `width` x `height` pixels (rows `pitch` bytes apart) as an RGB PNG
// and writes it to `path`. True on failure.
bool WritePngFile(const std::string& path, int width, int height, int pitch, const uint8_t* bgra);

}  // namespace sorbeth
