// The `video` tag: without an id a full-window movie that the engine waits for, with an id a
// layer that shows an ".mja" animation.
#include "tags/video/VideoTags.h"

#include <memory>
#include <string>

#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"
#include "file/PackFile.h"
#include "script/TagAttributes.h"
#include "tags/display/LayerTags.h"
#include "tags/video/VideoModule.h"
#include "video/Mja.h"
#include "video/MjaLayer.h"

namespace sorbeth {

namespace {

constexpr const char* kNotFoundMessage = "[%s file=\"%s\"] 指定されたファイルは見つかりません。";
constexpr const char* kUnsupportedMessage = "[%s file=\"%s\"] 指定されたファイルは非対応形式です。";
constexpr const char* kMovieMessage = "[%s file=\"%s\"] 動画を再生できません（%s）。";
constexpr int kDefaultSkipMode = 1;

class CVideoTags {
 public:
  CVideoTags(CSorbeth& engine, CVideoModule& module) : e_(engine), module_(module) {}

  static void Register(CSorbeth& engine, CVideoModule& module) {
    auto g = std::make_shared<CVideoTags>(engine, module);
    engine.Registry().Register("video", g, &CVideoTags::Video);
  }

  // id (absent: full-window movie), file, skip (1; full-window only), loop (layer only).
  bool Video(CScriptBlock& command, bool replaying) {
    if (!command.Has("id")) return PlayMovie(command);
    ShowAnimation(command, replaying);
    return true;
  }

 private:
  bool PlayMovie(const CScriptBlock& command) {
    e_.SetState(VideoPlaying);
    e_.VideoSkipMode() = command.Has("skip") ? AttrInt(command, "skip") : kDefaultSkipMode;
    std::string error;
    if (module_.PlayMovie(command.Get("file"), error)) {
      // A movie that cannot play ends its wait at once.
      e_.LogAt(1, command, kMovieMessage, command.name, command.Get("file"), Utf8Text{error});
      e_.LeaveSpecialState();
      return false;
    }
    return true;
  }

  void ShowAnimation(const CScriptBlock& command, bool replaying) {
    CScreenContext* screen = module_.Screen();
    if (!screen) return;
    const std::string& id = command.Get("id");
    const std::string& file = command.Get("file");
    auto opened = std::make_shared<CSorbethPackFile>();
    if (opened->Open(file) && opened->Open(file + ".mja")) {
      e_.LogAt(1, command, kNotFoundMessage, command.name, file);
      return;
    }
    std::shared_ptr<ISurface> surface = screen->GetSurfaceFactory().Create();
    auto animation = std::make_shared<CMja>();
    const bool loop = command.Has("loop") && FlagValue(command, "loop");
    std::shared_ptr<ILayer> drawable = screen->GetLayerFactory().Create();
    if (!surface || !drawable || animation->Open(surface, std::move(opened), loop)) {
      e_.LogAt(1, command, kUnsupportedMessage, command.name, file);
      return;
    }
    surface->OnLayerAttach();
    drawable->SetImage(surface);
    // The node anchors at the centre of the picture; the drawable inside it stays untransformed.
    auto object = std::make_shared<CMjaLayer>(drawable, std::move(animation),
                                              [screen] { return screen->Now(); });
    // What was at the id goes as `lydel` removes it; a replayed tag keeps the restored records.
    screen->GetRoot()->SetChild(id, nullptr);
    if (!replaying) RemoveLayerRecords(e_, id);
    screen->GetRoot()->SetChild(id, CSorbethLayer::MakeWrappedNode(object));
    if (!replaying) ReplaceLayerRecord(e_, id, command);
  }

  CSorbeth& e_;
  CVideoModule& module_;
};

}  // namespace

void RegisterVideoTags(CSorbeth& engine, CVideoModule& module) {
  CVideoTags::Register(engine, module);
}

}  // namespace sorbeth
