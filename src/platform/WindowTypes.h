// Small value types shared by the window interface, its backends and the application's window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sorbeth {

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Window style bits. They say what the player may do with the window; a backend realises them as
// well as its desktop allows (a backend without a separate maximise box ignores that bit).
enum WindowStyle : unsigned {
  kWindowPopup = 1u << 0,        // no frame and no caption
  kWindowCaption = 1u << 1,      // title bar
  kWindowSystemMenu = 1u << 2,   // window menu with the close command
  kWindowMinimizeBox = 1u << 3,  // can be minimised
  kWindowMaximizeBox = 1u << 4,  // can be maximised
  kWindowSizingFrame = 1u << 5,  // the player can resize it
};

// The style of a window with caption, menu, minimise and maximise boxes and a sizing frame.
constexpr unsigned kWindowOverlapped = kWindowCaption | kWindowSystemMenu | kWindowMinimizeBox |
                                       kWindowMaximizeBox | kWindowSizingFrame;

// A frame to show: rows of 32-bit pixels stored B, G, R, A (the fourth byte is not shown).
// The memory belongs to the caller and only has to stay valid during the call that receives it.
struct FrameView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next
  bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

// Writes a frame as an image file (the headless capture). Arguments: path, width, height, pitch,
// the B,G,R,A pixels. Returns true on failure.
using FrameWriter = std::function<bool(const std::string& path, int width, int height, int pitch,
                                       const uint8_t* bgra)>;

enum class MessageBoxButtons { kOk, kYesNo };
enum class MessageBoxIcon { kNone, kError };
enum class MessageBoxAnswer { kOk, kYes, kNo };

}  // namespace sorbeth
