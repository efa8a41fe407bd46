// Sound as an engine module: it owns the sound loaders, the player factory of the main window
// (OpenAL, or the silent one of the headless runtime) and the engine's sound state, registers the
// music, effect and voice tags, refills the music in its frame slot and applies the volume
// variables in the next ("s.bgmvol", "s.sevol", and "s.segain." + effect id for each effect),
// answers auto mode's question whether an effect channel still plays, and the `var` functions'
// questions about the music and the effect channels.
//
// It also remembers what a game save must replay to bring the sounds back: whether music plays
// and the last music tag (with the gain of a later `sfade`), and the last looping effect or voice
// tag of each effect id. Voices also go into the current page's record, from which the backlog
// replays them (Execute of the recorded `voice` with `replaying` set).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineModule.h"
#include "engine/EngineQueries.h"
#include "platform/SoundPlayer.h"
#include "script/ScriptBlock.h"
#include "sound/SoundLoaders.h"
#include "sound/SoundState.h"
#include "tags/script/VarQueries.h"

namespace sorbeth {

class CSoundModule : public IEngineModule, public ISoundChannels, public ISoundInfo {
 public:
  // Keys of the game-state record.
  static constexpr int kKeyMusicRecorded = 28;
  static constexpr int kKeyMusicCommand = 29;
  static constexpr int kKeyEffectRecords = 53;

  // What a game save keeps of the sounds.
  struct CRemembered {
    bool musicRecorded = false;
    CScriptBlock musicCommand;                    // `splay` or `sxfade`
    std::map<std::string, CScriptBlock> effects;  // effect id -> looping `seplay` or `voice`
  };

  // Sounds are found through `loaders` and played by players of `players`.
  CSoundModule(std::shared_ptr<CSoundLoaders> loaders,
               std::shared_ptr<ISoundPlayerFactory> players);
  // The engine's loaders (Ogg Vorbis, then WAVE, over the game files) and `players`.
  explicit CSoundModule(std::shared_ptr<ISoundPlayerFactory> players);

  void RegisterTags(CSorbeth& engine) override;
  // Every sound stops; new managers; nothing remembered.
  void Boot() override;
  void Update(FrameSlot slot, uint32_t now) override;
  void Save(CRecordStream& record, const CGameSaveOptions& options) const override;
  void Load(CRecordStream& record) override;
  void Check(CRecordStream& record) const override;
  // kSounds: ReplayRemembered.
  void Replay(ReplayStep step) override;

  bool IsChannelPlaying(const std::string& channel) override {
    return state_.IsEffectPlaying(channel);
  }

  bool IsMusicPlaying() override { return state_.IsMusicPlaying(); }
  std::vector<CChannel> GetEffectChannels() override;

  // After a game is loaded: the remembered music tag, then every remembered effect, executed with
  // `replaying` set.
  void ReplayRemembered();

  CSoundState& State() { return state_; }
  CRemembered& Remembered() { return remembered_; }

 private:
  CSorbeth* engine_ = nullptr;
  CSoundState state_;
  CRemembered remembered_;
};

}  // namespace sorbeth
