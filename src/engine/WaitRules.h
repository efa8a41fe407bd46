// The rules that the wait and user-interface tags set and the state machine follows. Each group
// belongs to one concept; the engine owns one of each and boot resets them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sorbeth {

// Auto mode (`automode`).
struct CAutoModeRules {
  bool stopByClick = true;  // action 10 rather than 11 ends auto mode
  bool stopByStop = true;   // the `stop` tag ends auto mode
  // Effect channels whose sound holds an auto-mode wait while it plays.
  std::vector<std::string> syncSe;
  // Per message layer: the layer shown while auto mode is on. `automode` without `layer` switches
  // the indicator off but keeps its name, so that the layer is still hidden when auto mode ends.
  struct CIndicator {
    bool on = false;
    std::string layer;
  };
  std::map<std::string, CIndicator> indicators;
};

// Hiding the message windows (`hide`) and the backlog (`backlog`).
struct CWindowRules {
  bool hideAllowed = false;
  std::set<std::string> hideWindows;  // layers hidden together with the message windows
  bool backlogAllowed = false;
  std::string backlogLayer = "backlog";
  std::set<std::string> backlogHideWindows;
};

// The right-click script (`rclick`).
struct CRightClickScript {
  bool allowed = false;
  std::string file = "rclick.iet";
  bool inside = false;  // the script is running
  int depth = 0;        // calls made inside it
};

// Requests of `exec`, served at the next waiting frame.
struct CUserRequests {
  bool rightClick = false;
  bool hide = false;
  bool backlog = false;
};

// The names of the Lua functions the engine calls (empty: none).
struct CLuaHookNames {
  std::string onEnterFrame;
  std::string onClickWaitIn;
  std::string onClickWaitOut;
};

}  // namespace sorbeth
