/*
 * Builds the platform window for the main window: the SDL window unless the options ask for
 * headless, otherwise a headless window that shares a new virtual clock with the process.
 */
#include "app/MainWindowBackend.h"

#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/VirtualClock.h"
#include "platform/sdl/SdlWindow.h"

namespace sorbeth {

std::unique_ptr<IWindow> CreatePlatformWindow(const CHeadlessOptions& options,
                                              FrameWriter writeFrame,
                                              std::function<void(const std::string&)> report) {
  if (!options.Headless()) return CreateSdlWindow();
  auto clock = std::make_shared<CVirtualClock>();
  // Installed before the window is built, so the window and everything reading the process clock
  // use this same clock.
  InstallClock(clock);
  HeadlessWindowSettings settings = options.WindowSettings(std::move(writeFrame));
  // Set after WindowSettings because that call takes only the frame writer.
  settings.report = std::move(report);
  return std::make_unique<CHeadlessWindow>(std::move(clock), std::move(settings));
}

}  // namespace sorbeth
