// The layer tags: create, change, animate and remove image layers in the back page of the tree,
// and flip it to the front.
#include "tags/display/LayerTags.h"

#include "anim/TweenRegistry.h"
#include "base/Log.h"
#include "display/AnimationLayer.h"
#include "display/MessageWindowTargets.h"
#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"
#include "script/TagAttributes.h"

namespace sorbeth {

namespace {

constexpr const char* kFileMessage =
    "[%s file=\"%s\"] 指定されたファイルは見つからないか、非対応形式です。";
constexpr const char* kMaskMessage =
    "[%s mask=\"%s\"] 指定されたファイルは見つからないか、非対応形式です。";
constexpr const char* kNoSurfaceMessage =
    "[%s id=\"%s\"] このレイヤーにはサーフェイスがありません。";
constexpr const char* kNoPixelsMessage =
    "[%s id=\"%s\"] このレイヤーはピクセル操作できません。lycタグで useclickablethreshold を 1 "
    "にしないとピクセル操作できません。";
constexpr const char* kNoAnimationMessage =
    "[%s id=\"%s\"] 指定されたアニメーションが見つかりません。";
constexpr const char* kDeepIdMessage =
    "[%s id=\"%s...\"] a layer id of more than %d parts: not made.";

// An image and its optional mask taken from the surface cache for one tag. Unless kept, they go
// back to the cache when the tag gives up.
class CLoadedImage {
 public:
  explicit CLoadedImage(std::shared_ptr<CSurfaceManager> manager) : manager_(std::move(manager)) {}
  ~CLoadedImage() {
    if (kept_) return;
    if (image) manager_->ReleaseSurface(image.get());
    if (mask) manager_->ReleaseSurface(mask.get());
  }
  // The node gives both back when it is destroyed.
  void KeepIn(CSorbethLayer& node) {
    node.HoldSurface(manager_, image);
    node.HoldSurface(manager_, mask);
    kept_ = true;
  }
  std::shared_ptr<ISurface> image;
  std::shared_ptr<ISurface> mask;

 private:
  std::shared_ptr<CSurfaceManager> manager_;
  bool kept_ = false;
};

class CLayerTags {
 public:
  CLayerTags(CSorbeth& engine, CScreenContext& screen) : e_(engine), screen_(screen) {}

  static void Register(CSorbeth& engine, CScreenContext& screen) {
    auto g = std::make_shared<CLayerTags>(engine, screen);
    CTagRegistry& r = engine.Registry();
    r.Register("lyc", g, &CLayerTags::Lyc);
    r.Register("lyprop", g, &CLayerTags::Lyprop);
    r.Register("lydel", g, &CLayerTags::Lydel);
    r.Register("animedel", g, &CLayerTags::Lydel);
    r.Register("lydrag", g, &CLayerTags::Lydrag);
    r.Register("lyedit", g, &CLayerTags::Lyedit);
    r.Register("anime", g, &CLayerTags::Anime);
    r.Register("flip", g, &CLayerTags::Flip);
  }

  bool Lyc(CScriptBlock& command, bool replaying) {
    const std::string id = command.Get("id");
    if (RefuseDeepId(command, id)) return false;
    CLoadedImage loaded(screen_.GetSurfaceManager());
    std::shared_ptr<ILayer> layer = MakeFrameLayer(command, loaded);
    if (!layer) return false;
    RemoveNode(id, replaying);
    CSorbethLayer::Ptr node = CSorbethLayer::MakeImageNode(layer);
    if (!node) return false;
    loaded.KeepIn(*node);
    screen_.GetRoot()->SetChild(id, node);
    if (!replaying) ReplaceLayerRecord(e_, id, command);
    return false;
  }

  bool Lyprop(CScriptBlock& command, bool replaying) {
    const std::string id = command.Get("id");
    CSorbethLayer::Ptr node = screen_.FindLayer(id);
    if (!node && id == "!") node = screen_.GetRoot();
    if (node) {
      node->ApplyProperties(command);
      if (command.Has("clickablethreshold")) {
        node->SetClickableThreshold(AttrInt(command, "clickablethreshold"));
      }
      if (command.Has("draggable")) node->SetDraggable(FlagValue(command, "draggable"));
      if (!replaying) MergeLayerRecord(e_, id, command);
      return false;
    }
    IMessageWindowTargets* windows = e_.Find<IMessageWindowTargets>();
    if (!id.empty() && id[0] == '~' && windows) {
      if (IDisplayObject* window = windows->FindMessageWindow(id.substr(1))) {
        ApplyDisplayProperties(*window, command);
        if (!replaying) MergeLayerRecord(e_, id, command);
        return false;
      }
    }
    e_.LogAt(2, command, kNoLayerMessage, command.name, id);
    return false;
  }

  bool Lydel(CScriptBlock& command, bool replaying) {
    RemoveNode(command.Get("id"), replaying);
    if (CLog::Instance().Mode() != 0) screen_.GetSurfaceManager()->LogReport();
    return false;
  }

  bool Lydrag(CScriptBlock& command, bool) {
    const std::string id = command.Get("id");
    if (CSorbethLayer::Ptr node = screen_.FindLayer(id)) {
      node->BeginDrag();
    } else {
      e_.LogAt(2, command, kNoLayerMessage, command.name, id);
    }
    return false;
  }

  bool Lyedit(CScriptBlock& command, bool replaying) {
    const std::string id = command.Get("id");
    CSorbethLayer::Ptr node = screen_.FindLayer(id);
    if (!node) {
      e_.LogAt(2, command, kNoLayerMessage, command.name, id);
      return false;
    }
    std::shared_ptr<ISurface> image = node->GetImage();
    if (!image) {
      e_.LogAt(2, command, kNoSurfaceMessage, command.name, id);
      return false;
    }
    image->Lock();
    if (!image->GetLine(0)) {
      e_.LogAt(2, command, kNoPixelsMessage, command.name, id);
      image->Unlock();
      return false;
    }
    if (command.Get("mode") == "negative" && image->GetBytesPerPixel() == 4) {
      for (int y = 0; y < image->GetHeight(); ++y) {
        uint8_t* p = image->GetLine(y);
        for (int x = 0; x < image->GetWidth(); ++x, p += 4) {
          p[0] = static_cast<uint8_t>(255 - p[0]);
          p[1] = static_cast<uint8_t>(255 - p[1]);
          p[2] = static_cast<uint8_t>(255 - p[2]);
        }
      }
    }
    if (!replaying) AppendLayerRecord(e_, id, command);
    image->Unlock();
    return false;
  }

  bool Anime(CScriptBlock& command, bool replaying) {
    const std::string id = command.Get("id");
    const std::string mode = command.Get("mode");
    CLoadedImage loaded(screen_.GetSurfaceManager());
    std::shared_ptr<ILayer> frame;
    if (mode != "end") {
      frame = MakeFrameLayer(command, loaded);
      if (!frame) return false;
      ApplyDisplayProperties(*frame, command);
    }
    CSorbethLayer::Ptr node = screen_.FindLayer(id);
    const bool hasAnimation = node && dynamic_cast<CAnimationLayer*>(node->GetWrapped()) != nullptr;
    if (mode != "init" && !hasAnimation) {
      e_.LogAt(1, command, kNoAnimationMessage, command.name, id);
      return false;
    }
    if (mode == "init") {
      if (RefuseDeepId(command, id)) return false;
      auto animation =
          std::make_shared<CAnimationLayer>([screen = &screen_] { return screen->Now(); });
      animation->Start(frame);
      RemoveNode(id, replaying);
      CSorbethLayer::Ptr wrapped = CSorbethLayer::MakeWrappedNode(animation);
      loaded.KeepIn(*wrapped);
      screen_.GetRoot()->SetChild(id, wrapped);
      if (!replaying) ReplaceLayerRecord(e_, id, command);
      return false;
    }
    if (mode != "add" && mode != "end") return false;
    // Frames are the animation's content, as an image is a layer's: they go to both pages (when
    // split) and never split them, so the copy that tweens drive is the copy that gets the frames.
    const int time = AttrInt(command, "time");
    node->ForEachPageHolder([&](CDisplayObject& holder) {
      if (auto* animation = dynamic_cast<CAnimationLayer*>(&holder))
        animation->AddFrame(time, frame);
    });
    loaded.KeepIn(*node);
    if (!replaying) AppendLayerRecord(e_, id, command);
    return false;
  }

  bool Flip(CScriptBlock&, bool) {
    if (e_.State() == Transition) {
      if (e_.TransitionTween()) FinishTween(e_.TransitionTween());
      e_.CompleteTransition();
      return false;
    }
    screen_.Flip();
    return false;
  }

 private:
  // An id too deep for the tree is refused with one line naming the tag.
  bool RefuseDeepId(const CScriptBlock& command, const std::string& id) {
    if (!IsLayerPathTooDeep(id)) return false;
    e_.LogAt(1, command, kDeepIdMessage, command.name, id.substr(0, 64),
             static_cast<int>(kMaxLayerPathParts));
    return true;
  }

  // Loads "file" and "mask" as `lyc` does and makes a layer showing them, anchored at the image
  // centre. Null (after the log line) when either cannot be used.
  std::shared_ptr<ILayer> MakeFrameLayer(const CScriptBlock& command, CLoadedImage& loaded) {
    CSurfaceManager& surfaces = *screen_.GetSurfaceManager();
    const std::string& file = command.Get("file");
    loaded.image = surfaces.GetSurface(file);
    if (!loaded.image) {
      e_.LogAt(1, command, kFileMessage, command.name, file);
      return nullptr;
    }
    if (command.Has("mask")) {
      const std::string& maskName = command.Get("mask");
      loaded.mask = surfaces.GetSurface(maskName);
      if (!loaded.mask || loaded.mask->GetPixelBits() != ISurface::PIXEL_A8) {
        e_.LogAt(1, command, kMaskMessage, command.name, maskName);
        return nullptr;
      }
    }
    std::shared_ptr<ILayer> layer = screen_.GetLayerFactory().Create();
    if (!layer) return nullptr;
    loaded.image->OnLayerAttach();
    layer->SetImage(loaded.image);
    layer->SetMask(loaded.mask);
    layer->SetAnchorX(loaded.image->GetWidth() / 2);
    layer->SetAnchorY(loaded.image->GetHeight() / 2);
    return layer;
  }

  // Erases the node at `id` with its subtree from the back page and forgets their records.
  // Removes the node at `id` with its subtree, and their tag records unless the tag is being
  // replayed: a loaded save replays `lyc` and `anime` "init" over records it has just restored.
  void RemoveNode(const std::string& id, bool replaying) {
    screen_.GetRoot()->SetChild(id, nullptr);
    if (!replaying) RemoveLayerRecords(e_, id);
  }

  CSorbeth& e_;
  CScreenContext& screen_;
};

}  // namespace

void RegisterLayerTags(CSorbeth& engine, CScreenContext& screen) {
  CLayerTags::Register(engine, screen);
  RegisterLayerEventTags(engine, screen);
  RegisterScreenshotTags(engine, screen);
}

}  // namespace sorbeth
