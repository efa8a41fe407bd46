// The two debugging channels of the `debug` tag. Debug mode 2: the debug link to a console
// process (tools/sorbeth-console), which receives the log text of every frame. Debug mode 3: the
// debug server, a TCP server on the loopback address whose connections echo what they receive.
// Both are made on demand (by the tag, or in the first frame of a mode set in system.ini) and live
// as long as the engine; changing the mode does not close them.
#pragma once

#include <cstdint>
#include <memory>

#include "net/NetSetup.h"
#include "net/ServerSocket.h"
#include "platform/ProcessCommunication.h"

namespace sorbeth {

class CDebugLink {
 public:
  explicit CDebugLink(const CNetSetup& setup) : setup_(setup) {}
  // Sends "EXIT" over the link as the last message, when a link is open.
  ~CDebugLink();
  CDebugLink(const CDebugLink&) = delete;
  CDebugLink& operator=(const CDebugLink&) = delete;

  // The `debug` tag chose `mode`: mode 2 opens the link, mode 3 the server, if not there yet.
  void Open(int mode, uint32_t now);
  // Once per frame: mode 2 sends the frame's log text and polls the link; mode 3 polls the
  // server.
  void Update(int mode, uint32_t now);
  const CServerSocket* Server() const { return server_.get(); }
  bool IsLinkOpen() const { return link_ && link_->IsValid(); }

 private:
  void OpenLink(uint32_t now);
  void SendLog();

  CNetSetup setup_;
  std::unique_ptr<IProcessCommunication> link_;
  uint32_t nextLinkTry_ = 0;
  CActorFactory factory_;
  std::unique_ptr<CServerSocket> server_;
  bool serverFailed_ = false;
};

}  // namespace sorbeth
