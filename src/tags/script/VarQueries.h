// What the `var` system functions ask of the text, backlog and sound subsystems. Each question is
// answered by the module that implements it (found with CSorbeth::Find); while no module does,
// the functions answer as if there were nothing: no message layer (size 0), no backlog page, no
// sound playing.
#pragma once

#include <string>
#include <vector>

#include "script/ScriptBlock.h"

namespace sorbeth {

// The message layers.
class IMessageLayerInfo {
 public:
  virtual ~IMessageLayerInfo() = default;
  // The size of the current message layer; true when there is none.
  virtual bool GetCurrentLayerSize(int& width, int& height) = 0;
  // The text styles kept for the current page of the message layer `id`, each as a `font`
  // command (attributes as the `font` tag takes them), oldest first.
  virtual std::vector<CScriptBlock> GetPageFonts(const std::string& id) = 0;
};

// The backlog.
class IBacklogPages {
 public:
  virtual ~IBacklogPages() = default;
  virtual int GetPageCount() = 0;
  // The commands of page `page` (0 the oldest kept), with its text styles first as `font`
  // commands when `allFont`; true when there is no such page.
  virtual bool GetPageCommands(int page, bool allFont, std::vector<CScriptBlock>& commands) = 0;
};

// The music and the sound-effect channels.
class ISoundInfo {
 public:
  struct CChannel {
    std::string id;
    bool playing = false;
    int gain = 0;  // 0 to 1000
  };
  virtual ~ISoundInfo() = default;
  virtual bool IsMusicPlaying() = 0;
  // Every effect channel the engine knows, in any order.
  virtual std::vector<CChannel> GetEffectChannels() = 0;
};

}  // namespace sorbeth
