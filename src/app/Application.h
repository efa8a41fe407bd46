// Process entry: command line, configuration, directories, then the game.
#pragma once

namespace sorbeth {

// Runs the engine with the process's argument vector; returns the exit status.
int RunApplication(int argc, char** argv);

}  // namespace sorbeth
