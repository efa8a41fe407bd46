/*
 * Connects the engine's module hooks to the sound state and to the record of what a save replays.
 * RegisterTags keeps the engine and hands the state and the remembered record to the sound tags,
 * which fill the record as they play. Save and Load move that record through the game-state
 * stream, and the kSounds replay step executes its commands again. Update passes the per-frame
 * music refresh and the volume variables on to the sound state.
 */
#include "tags/sound/SoundModule.h"

#include "base/RecordStream.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "tags/sound/SoundTags.h"

namespace sorbeth {

CSoundModule::CSoundModule(std::shared_ptr<CSoundLoaders> loaders,
                           std::shared_ptr<ISoundPlayerFactory> players)
    : state_(std::move(loaders), std::move(players)) {}

CSoundModule::CSoundModule(std::shared_ptr<ISoundPlayerFactory> players)
    : CSoundModule(CSoundLoaders::CreateStandard(), std::move(players)) {}

void CSoundModule::RegisterTags(CSorbeth& engine) {
  // engine_ stays null until this runs, so Update's volume slot and ReplayRemembered do nothing
  // before registration.
  engine_ = &engine;
  RegisterSoundTags(engine, state_, remembered_);
}

void CSoundModule::Boot() {
  state_.Reset();
  remembered_ = CRemembered();
}

void CSoundModule::Update(FrameSlot slot, uint32_t) {
  if (slot == FrameSlot::kMusic) {
    state_.Update();
    return;
  }
  if (slot != FrameSlot::kVolumes || !engine_) return;
  CSorbethVariables& variables = engine_->Variables();
  state_.ApplyVolumes(variables.GetInt("s.bgmvol"), variables.GetInt("s.sevol"),
                      [&variables](const std::string& id) -> std::optional<int> {
                        CVariant* gain = variables.Find("s.segain." + id);
                        if (!gain) return std::nullopt;
                        return gain->GetInt();
                      });
}

void CSoundModule::Save(CRecordStream& record, const CGameSaveOptions&) const {
  record.Write(kKeyMusicRecorded, remembered_.musicRecorded);
  // The command is written only when music was recorded, so a record without music never carries a
  // stale command.
  if (remembered_.musicRecorded) record.Write(kKeyMusicCommand, remembered_.musicCommand);
  record.Write(kKeyEffectRecords, remembered_.effects);
}

namespace {

void ReadRemembered(CRecordStream& record, CSoundModule::CRemembered& remembered) {
  // Starts from defaults so that keys absent from the record leave empty values, not what was
  // remembered before.
  remembered = CSoundModule::CRemembered();
  record.Read(CSoundModule::kKeyMusicRecorded, remembered.musicRecorded);
  // A true return from reading the music command clears musicRecorded, so no music is replayed
  // from that record.
  if (remembered.musicRecorded &&
      record.Read(CSoundModule::kKeyMusicCommand, remembered.musicCommand)) {
    remembered.musicRecorded = false;
  }
  record.Read(CSoundModule::kKeyEffectRecords, remembered.effects);
}

}  // namespace

void CSoundModule::Load(CRecordStream& record) {
  ReadRemembered(record, remembered_);
}

void CSoundModule::Check(CRecordStream& record) const {
  // Reads into a throwaway copy, so checking a record leaves the remembered sounds untouched.
  CRemembered scratch;
  ReadRemembered(record, scratch);
}

void CSoundModule::Replay(ReplayStep step) {
  if (step == ReplayStep::kSounds) ReplayRemembered();
}

void CSoundModule::ReplayRemembered() {
  if (!engine_) return;
  // Replaying changes nothing that is remembered, so the copies stay valid while they run.
  const CRemembered remembered = remembered_;
  CSaveData& save = engine_->SaveData();
  if (remembered.musicRecorded) save.Replay(remembered.musicCommand);
  // Music replays first, then the effects in ascending id order of the map.
  for (const auto& [id, command] : remembered.effects) save.Replay(command);
}

std::vector<ISoundInfo::CChannel> CSoundModule::GetEffectChannels() {
  std::vector<CChannel> channels;
  for (const auto& channel : state_.EffectChannels())
    channels.push_back({channel.id, channel.playing, channel.gain});
  return channels;
}

}  // namespace sorbeth
