/*
 * Maps the screen-saver setting and the switches to a start-up action; the preview switch wins
 * even when "s" is also given, and outside screen-saver mode every switch is ignored.
 */
#include "app/ScreenSaver.h"

namespace sorbeth {

ScreenSaverAction DecideScreenSaver(bool screen_saver, const CApplicationArguments& args) {
  if (!screen_saver) return ScreenSaverAction::kStart;
  if (args.Has("p") || args.Has("P")) return ScreenSaverAction::kShutDown;
  if (!args.Has("s") && !args.Has("S")) return ScreenSaverAction::kShowSettings;
  return ScreenSaverAction::kStart;
}

}  // namespace sorbeth
