// The engine as the main window sees it. The main window creates the engine once its window
// exists (through a GameEngineFactory), owns it, boots it, and then drives it once per frame:
//
//   RunFrame(now, draw) (tweens, input, frame update, and the drawing unless the frame is late),
//   followed, when drawn, by presenting Frame() in the window.
//
// Between frames the window tells it about closing (Quit) and about a changed client size
// (Relayout). Every call comes from the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/WindowTypes.h"

namespace sorbeth {

class CMainWindow;

class IGameEngine {
 public:
  virtual ~IGameEngine() = default;

  // Whether the software renderer is the active one: the window then keeps its start-up size
  // (no sizing frame, no maximise box) and full screen is not available.
  virtual bool IsSoftwareRenderer() const = 0;
  // The boot sequence (reads the persistent saves, loads the boot scenario). True on failure.
  virtual bool Boot() = 0;
  // One whole frame at `now` (milliseconds of the process clock); the screen is drawn into the
  // renderer's back buffer unless `draw` is false.
  virtual void RunFrame(uint32_t now, bool draw) = 0;
  // The back buffer to present after a drawn frame: B,G,R,A rows, valid until the next engine call.
  // An empty view means there is nothing for the window to present (a renderer that presents
  // itself).
  virtual FrameView Frame() const = 0;
  // Whether the engine state is Exit: the scenario has ended and the window closes.
  virtual bool IsExit() const = 0;
  // Whether the engine skips (command skip or control skip): the frame pacer then runs free.
  virtual bool IsSkipping() const = 0;
  // The window is being destroyed while the state is not Exit: the quit step (automatic save and
  // the persistent data).
  virtual void Quit() = 0;
  // The client size changed (restore, resize, full screen): lay the screen and the text field out
  // again. The new size is the window's client size.
  virtual void Relayout() = 0;
};

// Creates the engine for a main window whose window exists; null when it cannot be made.
using GameEngineFactory = std::function<std::unique_ptr<IGameEngine>(CMainWindow& window)>;

}  // namespace sorbeth
