// Registration of the sound tags: `splay`/`sfadein`, `sxfade`, `sfade`, `sfadeout`/`sstop`,
// `seplay`/`sefadein`, `voice`, `sefadeout`/`sestop` and `/voice`.
#pragma once

#include "tags/sound/SoundModule.h"

namespace sorbeth {

void RegisterSoundTags(CSorbeth& engine, CSoundState& state, CSoundModule::CRemembered& remembered);

}  // namespace sorbeth
