// The network as an engine module: the HTTP job behind `httpget` and `httppost` (the engine's
// `HttpWait` state asks it whether the request has ended), save-data synchronisation (`unison`),
// and the debug link and debug server, which it serves in the debug-link slot of every frame.
#pragma once

#include <memory>

#include "engine/EngineModule.h"
#include "engine/EngineQueries.h"
#include "net/NetSetup.h"
#include "tags/net/DebugLink.h"
#include "tags/net/SorbethHttp.h"

namespace sorbeth {

class CNetModule : public IEngineModule, public IHttpJobState {
 public:
  explicit CNetModule(CNetSetup setup = {}) : setup_(std::move(setup)), debug_(setup_) {}

  void RegisterTags(CSorbeth& engine) override;
  void Update(FrameSlot slot, uint32_t now) override;
  // The `HttpWait` state's question: polls the request once.
  bool IsFinished() override { return !http_ || http_->Poll(); }

  // The `debug` tag chose `mode`.
  void OnDebugMode(int mode);

  const CNetSetup& Setup() const { return setup_; }
  CSorbethHttp* Http() { return http_.get(); }
  CDebugLink& Debug() { return debug_; }

 private:
  CNetSetup setup_;
  CSorbeth* engine_ = nullptr;
  std::unique_ptr<CSorbethHttp> http_;
  CDebugLink debug_;
};

}  // namespace sorbeth
