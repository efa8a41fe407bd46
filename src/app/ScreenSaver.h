// The screen-saver protocol at start-up: a preview request ("p") ends the process at once, a
// settings request (neither "p" nor "s") shows the configured title in a message box and ends it,
// and "s" runs the game as the screen saver.
#pragma once

#include "app/CommandLine.h"

namespace sorbeth {

enum class ScreenSaverAction {
  kStart,         // run normally (no screen-saver mode, or the "s" switch)
  kShutDown,      // preview request: end at once with exit code 0 and no window
  kShowSettings,  // show `ini.ScreenSaverTitle` with an empty caption and OK, then end with 0
};

// `screen_saver` is `ini.ScreenSaver`. Switch names compare in either case ("p"/"P", "s"/"S").
ScreenSaverAction DecideScreenSaver(bool screen_saver, const CApplicationArguments& args);

}  // namespace sorbeth
