// Keys are identified by their position on the keyboard (SDL scancodes, the USB usage numbers),
// not by the symbol the layout prints on them, and mapped to the Windows virtual-key codes the
// engine's key configuration speaks. The mapping follows the US layout's positions.
#pragma once

namespace sorbeth {

struct VirtualKeys {
  int code = 0;   // the virtual-key code; 0 when the key has none
  int sided = 0;  // for Shift, Control and Alt also the left or right code (160 to 165), else 0
};

VirtualKeys VirtualKeysFromScancode(int scancode);

}  // namespace sorbeth
