// The backlog as an engine module: it owns the pages (CBackLog) and the settings of the `backlog`
// and `writebacklog` tags, takes each finished page from the message layers at `rp`, and answers
// the state machine's backlog questions (IBacklogView: opening in the backlog message layer,
// paging, closing) and the `var` functions' (IBacklogPages).
//
// The state machine hides the message windows and fades the hide list's layers when the backlog
// opens and brings them back when it closes; this module adds the backlog's own window picture,
// the layer set for the current message layer, faded in and out with it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/TweenBinding.h"
#include "engine/EngineModule.h"
#include "engine/EngineQueries.h"
#include "engine/IconInfo.h"
#include "tags/script/VarQueries.h"
#include "text/BackLog.h"

namespace sorbeth {

class CMessageModule;
class CScreenModule;

class CBacklogModule : public IEngineModule, public IBacklogView, public IBacklogPages {
 public:
  // Keys of the game-state record.
  static constexpr int kKeyAllowed = 17;
  static constexpr int kKeyWindowLayers = 20;
  static constexpr int kKeyPages = 31;
  static constexpr int kKeyHideList = 37;
  static constexpr int kKeyRecording = 52;
  static constexpr int kKeyIncludeFont = 61;
  static constexpr int kKeyMessageLayer = 62;

  // How long the window picture takes to fade in or out.
  static constexpr int kFadeMilliseconds = 1000;

  // The settings the tags change besides those the state machine reads (allowed, the backlog
  // message layer and the hide list, kept in the engine's window rules).
  struct CSettings {
    bool record = true;       // `rp` stores the finished page
    bool includeFont = true;  // pages keep their font tags
    // Per message layer: the backlog's window picture while that layer is current.
    std::map<std::string, CIconInfo> windowLayers;
  };

  CBacklogModule();
  ~CBacklogModule() override;

  void RegisterTags(CSorbeth& engine) override;
  // No page, the default settings.
  void Boot() override;
  void Save(CRecordStream& record, const CGameSaveOptions& options) const override;
  void Load(CRecordStream& record) override;
  void Check(CRecordStream& record) const override;

  // --- IBacklogView -------------------------------------------------------------------------
  bool Open(const std::string& layer) override;
  bool PageStep(int direction) override;
  void Close() override;

  // --- IBacklogPages ------------------------------------------------------------------------
  int GetPageCount() override;
  bool GetPageCommands(int page, bool allFont, std::vector<CScriptBlock>& commands) override;

  CBackLog& Backlog() { return *backlog_; }
  CSettings& Settings() { return settings_; }
  CSorbeth& Engine() { return *engine_; }
  CMessageModule* Messages() { return messages_; }

 private:
  class CTags;

  // A new, empty backlog that plays its voices through the engine.
  void MakeBacklog();
  // `rp` of the message layers: the finished page goes to the backlog when it is recorded.
  void TakePage(const CScriptBlock& rp, const CBackLog::FontStack& start,
                const std::vector<CScriptBlock>& elements);
  // `layer` by value: it may be the name shownWindow_ holds, which changes here.
  void FadeWindow(std::string layer, bool fadeIn);

  CSorbeth* engine_ = nullptr;
  CMessageModule* messages_ = nullptr;
  CScreenModule* screen_ = nullptr;
  CBackLog::EffectLists ownEffects_;  // the page turns when there is no screen module
  std::unique_ptr<CBackLog> backlog_;
  CSettings settings_;
  // The window picture faded in while the backlog is open (empty: none).
  std::string shownWindow_;
  // The opacity each window picture fades in to: its own, remembered when it first faded in,
  // since fading out leaves it transparent.
  std::map<std::string, int> windowAlpha_;
  CTweenBinding windowFade_;
  // Counts the openings; a page whose opening was overtaken (closed, booted, loaded) is not shown.
  uint32_t openings_ = 0;
};

}  // namespace sorbeth
