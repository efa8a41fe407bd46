/*
 * Builds the network settings from the game's configuration, starting from the defaults of
 * CNetSetup and replacing each one only when its configured value can be used.
 */
#include "net/NetSetup.h"

#include "base/DynamicVariables.h"

namespace sorbeth {

CNetSetup CNetSetup::FromConfiguration() {
  const CDynamicVariables& config = CDynamicVariables::Instance();
  CNetSetup setup;
  // Values out of range keep the defaults rather than make every request fail at once.
  const int seconds = config.GetInt("ini.HttpTimeout");
  if (seconds > 0 && seconds <= 24 * 60 * 60)
    setup.http.timeLimit = static_cast<uint32_t>(seconds) * 1000;
  const int maxSize = config.GetInt("ini.HttpMaxSize");
  // The body limit has no upper bound here; zero or a negative value keeps the default.
  if (maxSize > 0) setup.http.limits.maxBodyBytes = static_cast<uint64_t>(maxSize);
  setup.http.caFile = config.GetString("ini.HttpCaFile");
  const int port = config.GetInt("ini.DebugServerPort");
  if (port > 0 && port <= 65535) setup.debugServerPort = static_cast<uint16_t>(port);
  const std::string linkName = config.GetString("ini.DebugLinkName");
  // An empty name, or one holding '/', keeps the default channel name.
  if (!linkName.empty() && linkName.find('/') == std::string::npos) setup.debugLinkName = linkName;
  return setup;
}

}  // namespace sorbeth
