// The settings of the network subsystem: the safety limits of HTTP requests and where the debug
// link and the debug server are found. Scenarios cannot change them; a game sets them in its
// system.ini.
#pragma once

#include <cstdint>
#include <string>

#include "net/HttpSocket.h"

namespace sorbeth {

struct CNetSetup {
  // Time limit, response size limit and trusted authorities of every request.
  CHttpOptions http;
  // The debug server listens on this port of the loopback address.
  uint16_t debugServerPort = 80;
  // The debug link's channel, as the console opens it.
  std::string debugLinkName = "Sorbeth_Debug";

  // ini.HttpTimeout (seconds), ini.HttpMaxSize (bytes), ini.HttpCaFile, ini.DebugServerPort and
  // ini.DebugLinkName.
  static CNetSetup FromConfiguration();
};

}  // namespace sorbeth
