/*
 * Builds, on first use, a table from every SDL scancode to its VirtualKeys. Letters, digits,
 * function keys and keypad digits are filled by ranges; the other keys come from kTable, whose
 * entries overwrite whatever the ranges set. Scancodes in neither stay {0, 0}, and out-of-range
 * scancodes also give {0, 0}.
 */
#include "platform/sdl/ScancodeMap.h"

#include <SDL.h>

#include <array>

namespace sorbeth {
namespace {

// sided is the left- or right-specific code, 0 for keys without one.
struct Entry {
  int scancode;
  int code;
  int sided;
};

// Windows virtual-key codes of the keys that are not letters, digits or function keys.
constexpr int kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17, kAlt = 18, kPause = 19,
              kCapital = 20, kConvert = 28, kNonConvert = 29, kEscape = 27, kSpace = 32,
              kPrior = 33, kNext = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
              kDown = 40, kSnapshot = 44, kInsert = 45, kDelete = 46, kLeftWin = 91, kRightWin = 92,
              kApps = 93, kNumpad0 = 96, kMultiply = 106, kAdd = 107, kSubtract = 109,
              kDecimal = 110, kDivide = 111, kF1 = 112, kF13 = 124, kNumLock = 144, kScroll = 145,
              kLeftShift = 160, kRightShift = 161, kLeftControl = 162, kRightControl = 163,
              kLeftAlt = 164, kRightAlt = 165, kOem1 = 186, kOemPlus = 187, kOemComma = 188,
              kOemMinus = 189, kOemPeriod = 190, kOem2 = 191, kOem3 = 192, kOem4 = 219, kOem5 = 220,
              kOem6 = 221, kOem7 = 222, kOem102 = 226;

// Different scancodes may share a code: both Enter keys give kReturn, and backslash, the non-US
// hash and the yen key give kOem5. Only the keypad's 0 is listed here; keypad 1 to 9 come from a
// range.
constexpr Entry kTable[] = {
    {SDL_SCANCODE_RETURN, kReturn, 0},
    {SDL_SCANCODE_ESCAPE, kEscape, 0},
    {SDL_SCANCODE_BACKSPACE, kBack, 0},
    {SDL_SCANCODE_TAB, kTab, 0},
    {SDL_SCANCODE_SPACE, kSpace, 0},
    {SDL_SCANCODE_MINUS, kOemMinus, 0},
    {SDL_SCANCODE_EQUALS, kOemPlus, 0},
    {SDL_SCANCODE_LEFTBRACKET, kOem4, 0},
    {SDL_SCANCODE_RIGHTBRACKET, kOem6, 0},
    {SDL_SCANCODE_BACKSLASH, kOem5, 0},
    {SDL_SCANCODE_NONUSHASH, kOem5, 0},
    {SDL_SCANCODE_SEMICOLON, kOem1, 0},
    {SDL_SCANCODE_APOSTROPHE, kOem7, 0},
    {SDL_SCANCODE_GRAVE, kOem3, 0},
    {SDL_SCANCODE_COMMA, kOemComma, 0},
    {SDL_SCANCODE_PERIOD, kOemPeriod, 0},
    {SDL_SCANCODE_SLASH, kOem2, 0},
    {SDL_SCANCODE_CAPSLOCK, kCapital, 0},
    {SDL_SCANCODE_PRINTSCREEN, kSnapshot, 0},
    {SDL_SCANCODE_SCROLLLOCK, kScroll, 0},
    {SDL_SCANCODE_PAUSE, kPause, 0},
    {SDL_SCANCODE_INSERT, kInsert, 0},
    {SDL_SCANCODE_HOME, kHome, 0},
    {SDL_SCANCODE_PAGEUP, kPrior, 0},
    {SDL_SCANCODE_DELETE, kDelete, 0},
    {SDL_SCANCODE_END, kEnd, 0},
    {SDL_SCANCODE_PAGEDOWN, kNext, 0},
    {SDL_SCANCODE_RIGHT, kRight, 0},
    {SDL_SCANCODE_LEFT, kLeft, 0},
    {SDL_SCANCODE_DOWN, kDown, 0},
    {SDL_SCANCODE_UP, kUp, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, kNumLock, 0},
    {SDL_SCANCODE_KP_DIVIDE, kDivide, 0},
    {SDL_SCANCODE_KP_MULTIPLY, kMultiply, 0},
    {SDL_SCANCODE_KP_MINUS, kSubtract, 0},
    {SDL_SCANCODE_KP_PLUS, kAdd, 0},
    {SDL_SCANCODE_KP_ENTER, kReturn, 0},
    {SDL_SCANCODE_KP_0, kNumpad0, 0},
    {SDL_SCANCODE_KP_PERIOD, kDecimal, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, kOem102, 0},
    {SDL_SCANCODE_APPLICATION, kApps, 0},
    // Japanese keyboards: the "ro" key, the yen key, conversion and no conversion.
    {SDL_SCANCODE_INTERNATIONAL1, kOem102, 0},
    {SDL_SCANCODE_INTERNATIONAL3, kOem5, 0},
    {SDL_SCANCODE_INTERNATIONAL4, kConvert, 0},
    {SDL_SCANCODE_INTERNATIONAL5, kNonConvert, 0},
    {SDL_SCANCODE_LCTRL, kControl, kLeftControl},
    {SDL_SCANCODE_LSHIFT, kShift, kLeftShift},
    {SDL_SCANCODE_LALT, kAlt, kLeftAlt},
    {SDL_SCANCODE_LGUI, kLeftWin, 0},
    {SDL_SCANCODE_RCTRL, kControl, kRightControl},
    {SDL_SCANCODE_RSHIFT, kShift, kRightShift},
    {SDL_SCANCODE_RALT, kAlt, kRightAlt},
    {SDL_SCANCODE_RGUI, kRightWin, 0},
};

std::array<VirtualKeys, SDL_NUM_SCANCODES> BuildMap() {
  std::array<VirtualKeys, SDL_NUM_SCANCODES> map{};
  // SDL numbers A to Z consecutively, and the virtual-key code of a letter is its uppercase ASCII:
  // SDL_SCANCODE_C gives 'C', 67.
  for (int i = 0; i < 26; ++i) map[SDL_SCANCODE_A + i].code = 'A' + i;
  // The digit row runs 1 to 9, then 0.
  for (int i = 0; i < 9; ++i) map[SDL_SCANCODE_1 + i].code = '1' + i;
  // 0 comes after 9 in SDL's order, so it is set apart; digit codes are ASCII '0' to '9'.
  map[SDL_SCANCODE_0].code = '0';
  // F1 to F12 are consecutive, so F5 gives 112 + 4 = 116. F13 to F24 form a separate SDL range,
  // hence the second loop.
  for (int i = 0; i < 12; ++i) map[SDL_SCANCODE_F1 + i].code = kF1 + i;
  for (int i = 0; i < 12; ++i) map[SDL_SCANCODE_F13 + i].code = kF13 + i;
  // The keypad runs 1 to 9, then 0.
  for (int i = 0; i < 9; ++i) map[SDL_SCANCODE_KP_1 + i].code = kNumpad0 + 1 + i;
  // Runs after the ranges, so a table entry always wins for its scancode.
  for (const Entry& e : kTable) map[e.scancode] = VirtualKeys{e.code, e.sided};
  return map;
}

}  // namespace

VirtualKeys VirtualKeysFromScancode(int scancode) {
  // Built on the first call only and shared by later ones.
  static const std::array<VirtualKeys, SDL_NUM_SCANCODES> map = BuildMap();
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
  return map[scancode];
}

}  // namespace sorbeth
