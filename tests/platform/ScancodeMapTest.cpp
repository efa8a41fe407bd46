/*
 * Tests the conversion of SDL scancodes into virtual-key codes and the per-code press counting of
 * CKeyStateTable. Each scancode yields a shared code and, for left and right modifier keys only, a
 * separate sided code. Unmapped keys and out-of-range numbers give zero for both, and no scancode
 * yields code 136, 137 or 256 and above.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/KeyStateTable.h"
#include "platform/sdl/ScancodeMap.h"

namespace sorbeth {
namespace {

TEST(ScancodeMap, MapsKeyPositionsToVirtualKeyCodes) {
  struct Case {
    int scancode;
    int code;
    int sided;
  };
  // Keypad Enter shares code 13 with Return, and Shift, Ctrl and Alt share one code per pair while
  // sided keeps the left and right keys apart, 160 to 165.
  const Case cases[] = {
      {SDL_SCANCODE_A, 65, 0},
      {SDL_SCANCODE_Z, 90, 0},
      {SDL_SCANCODE_1, 49, 0},
      {SDL_SCANCODE_9, 57, 0},
      {SDL_SCANCODE_0, 48, 0},
      {SDL_SCANCODE_RETURN, 13, 0},
      {SDL_SCANCODE_KP_ENTER, 13, 0},
      {SDL_SCANCODE_ESCAPE, 27, 0},
      {SDL_SCANCODE_BACKSPACE, 8, 0},
      {SDL_SCANCODE_TAB, 9, 0},
      {SDL_SCANCODE_SPACE, 32, 0},
      {SDL_SCANCODE_LEFT, 37, 0},
      {SDL_SCANCODE_UP, 38, 0},
      {SDL_SCANCODE_RIGHT, 39, 0},
      {SDL_SCANCODE_DOWN, 40, 0},
      {SDL_SCANCODE_F1, 112, 0},
      {SDL_SCANCODE_F5, 116, 0},
      {SDL_SCANCODE_F12, 123, 0},
      {SDL_SCANCODE_F13, 124, 0},
      {SDL_SCANCODE_F24, 135, 0},
      {SDL_SCANCODE_KP_0, 96, 0},
      {SDL_SCANCODE_KP_1, 97, 0},
      {SDL_SCANCODE_KP_9, 105, 0},
      {SDL_SCANCODE_HOME, 36, 0},
      {SDL_SCANCODE_PAGEDOWN, 34, 0},
      {SDL_SCANCODE_DELETE, 46, 0},
      {SDL_SCANCODE_LSHIFT, 16, 160},
      {SDL_SCANCODE_RSHIFT, 16, 161},
      {SDL_SCANCODE_LCTRL, 17, 162},
      {SDL_SCANCODE_RCTRL, 17, 163},
      {SDL_SCANCODE_LALT, 18, 164},
      {SDL_SCANCODE_RALT, 18, 165},
      {SDL_SCANCODE_SEMICOLON, 186, 0},
      {SDL_SCANCODE_INTERNATIONAL3, 220, 0},
      // Keys without a code, and numbers that are no scancode at all.
      {SDL_SCANCODE_UNKNOWN, 0, 0},
      {SDL_SCANCODE_MUTE, 0, 0},
      {-1, 0, 0},
      {SDL_NUM_SCANCODES, 0, 0},
  };
  // The scancode is streamed so a mismatch names the failing case.
  for (const Case& c : cases) {
    VirtualKeys keys = VirtualKeysFromScancode(c.scancode);
    EXPECT_EQ(keys.code, c.code) << "scancode " << c.scancode;
    EXPECT_EQ(keys.sided, c.sided) << "scancode " << c.scancode;
  }
}

TEST(ScancodeMap, NoKeyLandsOnTheWheelPseudoKeys) {
  // Every scancode SDL defines is checked, not only those listed above.
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    VirtualKeys keys = VirtualKeysFromScancode(scancode);
    EXPECT_NE(keys.code, 136) << scancode;
    EXPECT_NE(keys.code, 137) << scancode;
    // Codes must stay below 256, the range outside which CKeyStateTable ignores presses.
    EXPECT_LT(keys.code, 256) << scancode;
  }
}

// The table counts presses per code, so with both Shifts down one release keeps code 16 down and
// the second lets it up.
TEST(KeyStateTable, SharedCodeStaysDownWhileEitherKeyHoldsIt) {
  CKeyStateTable table;
  table.Press(16);  // left Shift
  table.Press(16);  // right Shift
  table.Release(16);
  EXPECT_TRUE(table.IsDown(16));
  table.Release(16);
  EXPECT_FALSE(table.IsDown(16));
  // The count stops at zero, so the following single press makes the key down again.
  table.Release(16);  // a release without a press does not go below up
  table.Press(16);
  EXPECT_TRUE(table.IsDown(16));
  table.Clear();
  EXPECT_FALSE(table.IsDown(16));
  // Codes outside 0 to 255, such as -1 and 256, are ignored by Press and reported as up.
  table.Press(-1);
  table.Press(256);
  EXPECT_FALSE(table.IsDown(-1));
  EXPECT_FALSE(table.IsDown(256));
}

}  // namespace
}  // namespace sorbeth
