/*
 * Runs the message loop: waiting events are always handled before a paced frame runs.
 */
#include "app/GameApplication.h"

#include "platform/Clock.h"

namespace sorbeth {

CGameApplication::CGameApplication() : clock_(SharedClock()), fps_(*clock_, kFrameRate) {}

int CGameApplication::Run() {
  WindowEvent event;
  while (true) {
    if (TakeMessage(event)) {
      // The quit event is never dispatched; it ends Run at once.
      if (event.type == WindowEventType::kQuit) return 0;
      DispatchMessage(event);
      continue;
    }
    fps_.Step();
    RunFrame(!fps_.DropDraw());
    ++frames_;
    EndFrame();
  }
}

}  // namespace sorbeth
