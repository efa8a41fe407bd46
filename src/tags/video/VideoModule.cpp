/*
 * Plays a full-window movie for the engine. PlayMovie opens the file from the pack and hands it to
 * the movie player, with the renderer's size and the side-cut mode. It then shows the player's
 * picture surface through a layer placed at the player's picture rectangle. Update polls the
 * player in the video frame slot, and Draw renders that layer in the video draw slot while the
 * movie plays. RegisterTags must run first, since it stores the engine that Screen and PlayMovie
 * rely on; until then no screen is found.
 */
#include "tags/video/VideoModule.h"

#include "base/DynamicVariables.h"
#include "engine/Sorbeth.h"
#include "file/PackFile.h"
#include "platform/MovieDecoder.h"
#include "tags/display/ScreenModule.h"
#include "tags/video/VideoTags.h"

namespace sorbeth {

CVideoSetup CVideoSetup::FromConfiguration() {
  CVideoSetup setup;
  setup.sideCut = CDynamicVariables::Instance().GetBool("ini.SideCut");
  return setup;
}

namespace {

CMoviePlayer::DecoderFactory DecodersOf(const CVideoSetup& setup) {
  if (setup.decoders) return setup.decoders;
  return CreateMovieDecoder;
}

}  // namespace

// movie_ takes its decoders from setup_, the member, because the parameter `setup` is already
// moved from. This is sound only because setup_ is declared before movie_.
CVideoModule::CVideoModule(std::shared_ptr<ISoundPlayerFactory> players, CVideoSetup setup)
    : setup_(std::move(setup)), movie_(DecodersOf(setup_), std::move(players)) {}

void CVideoModule::RegisterTags(CSorbeth& engine) {
  engine_ = &engine;
  RegisterVideoTags(engine, *this);
}

CScreenContext* CVideoModule::Screen() const {
  CScreenModule* screen = engine_ ? engine_->Find<CScreenModule>() : nullptr;
  return screen ? &screen->Context() : nullptr;
}

bool CVideoModule::PlayMovie(const std::string& file, std::string& error) {
  CScreenContext* screen = Screen();
  if (!screen || !engine_) {
    error = "画面がありません";
    return true;
  }
  IGraphicRenderer& renderer = screen->GetRenderer();
  const CMovieArea area{renderer.GetWidth(), renderer.GetHeight(), setup_.sideCut};
  std::shared_ptr<ISurface> picture = screen->GetSurfaceFactory().Create();
  pictureLayer_ = screen->GetLayerFactory().Create();
  if (!picture || !pictureLayer_) {
    error = "画面を用意できません";
    return true;
  }
  auto opened = std::make_shared<CSorbethPackFile>();
  // Open returning true counts as failure, the same convention PlayMovie itself keeps.
  if (opened->Open(file)) {
    error = "ファイルが見つかりません";
    return true;
  }
  // On failure Play has set `error`, so the layer is never attached to a picture that has no movie
  // behind it.
  if (movie_.Play(std::move(opened), engine_->Now(), picture, area, error)) return true;
  picture->OnLayerAttach();
  pictureLayer_->SetImage(picture);
  pictureLayer_->SetLeft(movie_.PictureRect().x);
  pictureLayer_->SetTop(movie_.PictureRect().y);
  return false;
}

void CVideoModule::Update(FrameSlot slot, uint32_t now) {
  if (slot == FrameSlot::kVideo) movie_.Poll(now);
}

void CVideoModule::Draw(DrawSlot slot) {
  CScreenContext* screen = Screen();
  if (slot != DrawSlot::kVideo || !movie_.IsPlaying() || !screen || !pictureLayer_) return;
  IGraphicRenderer& renderer = screen->GetRenderer();
  renderer.RenderStart();
  const PixelRect& rect = movie_.PictureRect();
  // The margins beside a fitted movie are black.
  if (rect.x > 0 || rect.y > 0 || rect.x + rect.width < renderer.GetWidth() ||
      rect.y + rect.height < renderer.GetHeight()) {
    renderer.Clear();
  }
  pictureLayer_->Draw(CMatrix2D(), 255);
  renderer.RenderEnd();
}

}  // namespace sorbeth
