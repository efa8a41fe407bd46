// The music, effect and voice tags. Each plays or stops sounds through the engine's sound state
// and, unless it is being replayed from a save, updates what the save will replay.
#include "tags/sound/SoundTags.h"

#include <memory>
#include <string>

#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "script/TagAttributes.h"

namespace sorbeth {

namespace {

constexpr const char* kFileMessage =
    "[%s file=\"%s\"] 指定されたファイルは見つからないか、非対応形式です。";
constexpr int kFullGain = 1000;

class CSoundTags {
 public:
  CSoundTags(CSorbeth& engine, CSoundState& state, CSoundModule::CRemembered& remembered)
      : e_(engine), state_(state), remembered_(remembered) {}

  // `splay`, `sfadein`: file, time (0), gain (1000), loop (on unless "0").
  bool Play(CScriptBlock& command, bool replaying) {
    if (state_.PlayMusic(command.Get("file"), AttrInt(command, "time"), MusicGain(command),
                         command.Get("loop") != "0")) {
      return FileError(command);
    }
    RememberMusic(command, replaying);
    return false;
  }

  // `sxfade`: as `splay`, crossfading from the music that plays.
  bool Crossfade(CScriptBlock& command, bool replaying) {
    if (state_.CrossfadeMusic(command.Get("file"), AttrInt(command, "time"), MusicGain(command),
                              command.Get("loop") != "0")) {
      return FileError(command);
    }
    RememberMusic(command, replaying);
    return false;
  }

  // `sfade`: time (0), gain (0).
  bool Fade(CScriptBlock& command, bool replaying) {
    const int gain = AttrInt(command, "gain");
    state_.FadeMusic(AttrInt(command, "time"), gain);
    if (!replaying && !remembered_.musicCommand.name.empty()) {
      remembered_.musicCommand.attributes["gain"] = std::to_string(gain);
    }
    return false;
  }

  // `sfadeout`, `sstop`: time (0).
  bool Stop(CScriptBlock& command, bool replaying) {
    state_.StopMusic(AttrInt(command, "time"));
    if (!replaying) remembered_.musicRecorded = false;
    return false;
  }

  // `seplay`, `sefadein`: id (""), file, time (0), loop (off unless present and not "0"),
  // skippable.
  bool PlayEffect(CScriptBlock& command, bool replaying) {
    const std::string& id = command.Get("id");
    state_.StopEffectNow(id);
    // The id's looping sound, if it had one, has stopped: a save must not bring it back.
    if (!replaying) remembered_.effects.erase(id);
    if (AttrInt(command, "skippable") != 0 && e_.IsSkipping()) return false;
    int gain = kFullGain;
    if (CVariant* variable = e_.Variables().Find("s.segain." + id)) gain = variable->GetInt();
    const bool loop = command.Has("loop") && command.Get("loop") != "0";
    if (state_.PlayEffect(id, command.Get("file"), AttrInt(command, "time"), loop, gain)) {
      return FileError(command);
    }
    if (loop && !replaying) remembered_.effects[id] = command;
    return false;
  }

  // `voice`: an effect that the backlog can play again from the page record.
  bool Voice(CScriptBlock& command, bool replaying) {
    if (!replaying) e_.SaveData().AppendPageRecord(e_.CurrentMessageLayer(), command);
    return PlayEffect(command, replaying);
  }

  // `/voice`: the end of a voiced passage, for the backlog.
  bool VoiceEnd(CScriptBlock& command, bool replaying) {
    if (!replaying) e_.SaveData().AppendPageRecord(e_.CurrentMessageLayer(), command);
    return false;
  }

  // `sefadeout`, `sestop`: id (""), time (0).
  bool StopEffect(CScriptBlock& command, bool replaying) {
    const std::string& id = command.Get("id");
    state_.StopEffect(id, AttrInt(command, "time"));
    if (!replaying) remembered_.effects.erase(id);
    return false;
  }

 private:
  static int MusicGain(const CScriptBlock& command) {
    return command.Has("gain") ? AttrInt(command, "gain") : kFullGain;
  }

  void RememberMusic(const CScriptBlock& command, bool replaying) {
    if (replaying) return;
    remembered_.musicRecorded = true;
    remembered_.musicCommand = command;
  }

  bool FileError(const CScriptBlock& command) {
    e_.LogAt(1, command, kFileMessage, command.name, command.Get("file"));
    return false;
  }

  CSorbeth& e_;
  CSoundState& state_;
  CSoundModule::CRemembered& remembered_;
};

}  // namespace

void RegisterSoundTags(CSorbeth& engine, CSoundState& state,
                       CSoundModule::CRemembered& remembered) {
  auto g = std::make_shared<CSoundTags>(engine, state, remembered);
  CTagRegistry& r = engine.Registry();
  r.Register("splay", g, &CSoundTags::Play);
  r.Register("sfadein", g, &CSoundTags::Play);
  r.Register("sxfade", g, &CSoundTags::Crossfade);
  r.Register("sfade", g, &CSoundTags::Fade);
  r.Register("sfadeout", g, &CSoundTags::Stop);
  r.Register("sstop", g, &CSoundTags::Stop);
  r.Register("seplay", g, &CSoundTags::PlayEffect);
  r.Register("sefadein", g, &CSoundTags::PlayEffect);
  r.Register("voice", g, &CSoundTags::Voice);
  r.Register("/voice", g, &CSoundTags::VoiceEnd);
  r.Register("sefadeout", g, &CSoundTags::StopEffect);
  r.Register("sestop", g, &CSoundTags::StopEffect);
}

}  // namespace sorbeth
