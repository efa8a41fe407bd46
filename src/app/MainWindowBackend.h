// Chooses the platform window of the main window from the command line: the headless window on
// the virtual clock for -headless, the SDL window otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Window.h"
#include "platform/headless/HeadlessOptions.h"

namespace sorbeth {

// For -headless, installs a new virtual clock as the process clock and returns the headless
// window with the options' input, frame limit, capture (written through `writeFrame`) and dialog
// answer; `report` receives the text of its message boxes (standard error when empty).
// Otherwise returns the SDL window and leaves the process clock alone. Call it before the main
// window is constructed: the frame pacer keeps the clock it finds then.
std::unique_ptr<IWindow> CreatePlatformWindow(
    const CHeadlessOptions& options, FrameWriter writeFrame,
    std::function<void(const std::string& line)> report = {});

}  // namespace sorbeth
