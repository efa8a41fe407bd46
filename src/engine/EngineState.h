// The states of the interpreter. The numbers are stored in save files.
#pragma once

namespace sorbeth {

enum EngineState : int {
  Running = 0,       // commands are executed
  ClickWait = 1,     // waiting for the advance input, skipping or auto mode
  Transition = 2,    // a transition runs; input or skipping completes it
  Stopped = 3,       // waiting for nothing but event handlers (`stop`)
  TimedWait = 4,     // waiting until the wait-until time or an effect condition
  Hidden = 5,        // the message windows are hidden
  Backlog = 6,       // the backlog is shown
  VideoPlaying = 7,  // a video plays
  HttpWait = 8,      // an HTTP request is in progress
  Restoring = 11,    // a save file is being loaded; state changes are ignored
  Exit = 12,         // the scenario has ended; the application closes
};

}  // namespace sorbeth
