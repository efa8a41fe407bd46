// The scripted input of the headless runtime: one event per line, "FRAME EVENT ARGS", applied
// before frame FRAME (the first frame is 1) samples the input; "#" starts a comment.
//
//   10 move 400 300          pointer to client pixel (400, 300)
//   12 click 400 300 [left|right|middle]   button down at frame 12, up at frame 13
//   20 down left 10 10       button down (left, right or middle); "up" releases it
//   30 key 13                virtual key down for one frame (up at the next)
//   40 keydown 17            virtual key down until "keyup 17"
//   50 wheel down            one wheel step (up or down)
//   60 text こんにちは        committed text input (UTF-8, the rest of the line)
//   61 compose かな           the input method's composition string (UTF-8; empty: it ends)
//   70 resize 640 480        the player resizes the window's client area
//   99 quit                  the window's close request
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowEvent.h"

namespace sorbeth {

struct ScriptedEvent {
  int frame = 0;
  WindowEvent event;
};

// Parses a whole script into window events ordered by frame (events of one frame keep the order of
// their lines; the release of a "click" or "key" comes at the next frame). Returns true on the
// first malformed line, with `error` saying "line N: ..." and `events` left empty.
bool ParseInputScript(std::string_view text, std::vector<ScriptedEvent>& events,
                      std::string& error);

}  // namespace sorbeth
