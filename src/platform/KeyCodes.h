// Key codes of the engine: Windows virtual-key codes for buttons and keys, and the two wheel
// pseudo-keys. Every part of the engine names keys through these constants.
#pragma once

namespace sorbeth {

inline constexpr int kKeyLeftButton = 1;
inline constexpr int kKeyRightButton = 2;
inline constexpr int kKeyMiddleButton = 4;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyShift = 16;
inline constexpr int kKeyControl = 17;
inline constexpr int kKeyAlt = 18;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyA = 65;
inline constexpr int kKeyF1 = 112;
inline constexpr int kKeyF4 = 115;
inline constexpr int kKeyF5 = 116;
inline constexpr int kKeyF12 = 123;

// One wheel step up or down presses one of these pseudo-keys until a query consumes it. They are
// never part of the desktop's key state.
inline constexpr int kKeyWheelUp = 136;
inline constexpr int kKeyWheelDown = 137;

// The size of one wheel notch as the desktop reports it; one notch is one step.
inline constexpr int kWheelStep = 120;

}  // namespace sorbeth
