// Neutral stand-ins for subsystems that a build or a test does not provide: text is always shown,
// effects are over, nothing plays and no backlog page exists.
#pragma once

#include <map>

#include "engine/EngineServices.h"

namespace sorbeth {

// ShowMessageBox returns false without showing anything. The title is kept only so that Title()
// reads back the last SetTitle.
class CNullHost : public IEngineHost {
 public:
  bool ShowMessageBox(const std::string&, const std::string&, bool) override { return false; }
  void SetTitle(const std::string& title) override { title_ = title; }
  void ToggleFullScreen() override {}
  void OpenBrowser(const std::string&) override {}
  const std::string& Title() const { return title_; }

 private:
  std::string title_;
};

class CNullKeyStates : public IKeyStates {
 public:
  // With this input, a CKeyConfig never reports any action as triggered or held.
  bool IsTriggered(int) override { return false; }
  bool IsDown(int) override { return false; }
};

class CNullMessageLayers : public IMessageLayers {
 public:
  // Print reports Printed and leaves the position argument untouched. Text always counts as
  // finished and effects as over, so nothing waits on them.
  PrintResult Print(const std::string&, size_t&) override { return PrintResult::Printed; }
  bool IsTextFinished() override { return true; }
  bool AreEffectsOver() override { return true; }
  void ShowAllText() override {}
  void StartEffects(const std::string&, bool, bool) override {}
  void FinishEffects() override {}
  void CompleteText() override {}
  void ShowClickGlyph() override {}
  void RemoveClickGlyph() override {}
  void Reset() override {}
};

class CNullBacklogView : public IBacklogView {
 public:
  // Open and PageStep return true for every name and step, and no page state is kept.
  bool Open(const std::string&) override { return true; }
  bool PageStep(int) override { return true; }
  void Close() override {}
};

class CNullVideoPlayback : public IVideoPlayback {
 public:
  // IsPlaying is always false, and Stop and Update do nothing.
  bool IsPlaying() override { return false; }
  void Stop() override {}
  void Update() override {}
};

class CNullHttpJobState : public IHttpJobState {
 public:
  // Every HTTP job reports itself finished at once.
  bool IsFinished() override { return true; }
};

class CNullLuaHooks : public ILuaHooks {
 public:
  // Every hook call sets this error text and returns true, the same value SaveGame returns when
  // its write fails.
  bool Call(const std::string&, std::string& error) override {
    error = "Lua is not available";
    return true;
  }
};

class CNullSoundControl : public ISoundControl {
 public:
  void Update() override {}
  int MusicVolume() override { return musicVolume_; }
  void SetMusicVolume(int volume) override { musicVolume_ = volume; }
  int EffectVolume() override { return effectVolume_; }
  void SetEffectVolume(int volume) override { effectVolume_ = volume; }
  std::vector<std::string> Channels() override { return {}; }
  bool IsChannelFading(const std::string&) override { return false; }
  bool IsChannelPlaying(const std::string&) override { return false; }
  int ChannelGain(const std::string&) override { return 0; }
  void SetChannelGain(const std::string&, int) override {}
  void RemoveChannel(const std::string&) override {}
  void Reset() override {}

 private:
  // Volumes start at 1000 and are remembered, so a set is read back unchanged. There are no
  // channels, every channel reads as silent and idle with gain 0, and changes to channels are
  // dropped.
  int musicVolume_ = 1000;
  int effectVolume_ = 1000;
};

class CNullScreen : public IScreen {
 public:
  // Every screen operation does nothing, so layers and fades leave no trace.
  void Update(uint32_t) override {}
  void Draw() override {}
  void SetDraggableAll(bool) override {}
  void FadeLayer(const std::string&, bool, int) override {}
  void ShowLayer(const std::string&, bool) override {}
  void ResetLayers() override {}
  void Flip() override {}
  void SetTopLayerAlpha(int) override {}
};

}  // namespace sorbeth
