// Video as an engine module: the `video` tag, the full-window movie player and the ".mja" layers.
//
// A full-window movie is polled in the video slot of the frame update and, while it plays, drawn
// in the video draw slot, which the engine runs instead of all the others (the movie covers the
// game screen): the movie's picture surface is shown through a layer of the screen's layer factory
// and the screen's renderer, so it reaches the window as every frame does. It answers the engine's
// question whether a video plays, and stops it for the skip rules of the `VideoPlaying` state.
//
// ".mja" layers live in the screen's layer tree and need nothing of the module once made.
#pragma once

#include <memory>
#include <string>

#include "display/Layer.h"
#include "engine/EngineModule.h"
#include "engine/EngineQueries.h"
#include "platform/SoundPlayer.h"
#include "video/MoviePlayer.h"

namespace sorbeth {

class CScreenContext;

struct CVideoSetup {
  // The screen's side-cut mode, which the movie follows: cover the window instead of fitting it.
  bool sideCut = false;
  // Makes the movie decoders (null: the movie plug-in's).
  CMoviePlayer::DecoderFactory decoders;

  // ini.SideCut, the movie plug-in's decoders.
  static CVideoSetup FromConfiguration();
};

class CVideoModule : public IEngineModule, public IVideoPlayback {
 public:
  // A movie's sound plays through players of `players`, the engine's sound output.
  CVideoModule(std::shared_ptr<ISoundPlayerFactory> players, CVideoSetup setup);

  void RegisterTags(CSorbeth& engine) override;
  // A movie that plays is stopped (its layers go with the layer tree).
  void Boot() override { movie_.Stop(); }
  void Update(FrameSlot slot, uint32_t now) override;
  void Draw(DrawSlot slot) override;

  bool IsPlaying() override { return movie_.IsPlaying(); }
  void Stop() override { movie_.Stop(); }

  // Starts the full-window movie `file` at the frame time; true on failure, with the reason.
  bool PlayMovie(const std::string& file, std::string& error);
  // The screen the movie and the layers are drawn on (the screen module's), or null.
  CScreenContext* Screen() const;
  CMoviePlayer& Movie() { return movie_; }

 private:
  CSorbeth* engine_ = nullptr;
  CVideoSetup setup_;
  CMoviePlayer movie_;
  std::shared_ptr<ILayer> pictureLayer_;
};

}  // namespace sorbeth
