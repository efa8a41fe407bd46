// The screenshot pipeline of `takess`/`savess`: crop the margins, shrink by halving, scale
// bilinearly in 16.16 fixed point, encode as PNG and write below the save folder.
#pragma once

#include <filesystem>
#include <string>

#include "graphics/Surface.h"

namespace sorbeth {

// Copies the rectangle (x, y, width, height), which must lie inside `source`, into `out` (same
// format). True on failure.
bool CropSurface(const ISurface& source, int x, int y, int width, int height, ISurface& out);

// Halves a 32-bit surface to ceil(w / 2) x ceil(h / 2): each byte is the rounded mean of a 2x2
// block, the last row or column repeated for odd sizes. True on failure.
bool HalveSurface(const ISurface& source, ISurface& out);

// Scales a 32-bit surface to width x height into a PIXEL_X8R8G8B8 `out`. While the target is less
// than half the source in either axis the source is halved first, so that no pass shrinks by more
// than half. The bilinear pass steps source size * 0xFFFF / target size in 16.16 fixed point,
// and exactly one pixel on an axis that keeps its size (so that a surface of the target size is
// copied unchanged). True on failure.
bool ScaleSurface(const ISurface& source, int width, int height, ISurface& out);

// The PNG of a held screen capture: the margins marginX/marginY (the letterbox offsets of the game
// screen in the window) cropped on every side, the rest scaled to width x height, encoded at the
// default compression without text. True on failure (an empty capture, a size below 1).
bool MakeScreenshotPng(const ISurface& held, int marginX, int marginY, int width, int height,
                       std::string& png);

// `name` with ".png" appended when its last path component has no extension.
std::string ScreenshotFileName(const std::string& name);

// Writes `bytes` as `saveDirectory`/ScreenshotFileName(name); "/" and "\" in the name separate
// folders, which are created as needed. True on failure (nothing is written then).
bool WriteScreenshotFile(const std::filesystem::path& saveDirectory, const std::string& name,
                         const std::string& bytes);

}  // namespace sorbeth
