// The tween tags: layer tweens (`lytween`, `lytweendel`), tween sets that play their members one
// after another (`tweenset` ... `/tweenset`), and the text effect records (`scetween`).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/Easing.h"
#include "anim/TextEffectSets.h"
#include "anim/Tween.h"
#include "anim/TweenQueue.h"
#include "base/Log.h"
#include "display/MessageWindowTargets.h"
#include "display/ScreenContext.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "script/TagAttributes.h"
#include "tags/display/AnimationTags.h"
#include "tags/display/LayerTags.h"

namespace sorbeth {

namespace {

constexpr const char* kBadParamMessage = "[%s param=\"%s\"] 指定されたパラメータは使えません。";
constexpr const char* kBadTypeMessage = "[%s type=\"%s\"] 指定された種類は使えません。";
constexpr const char* kBadModeMessage = "[%s mode=\"%s\"] 指定されたモードは使えません。";

// What a layer tween acts on: a node of the layer tree, or a message window.
struct CTweenTarget {
  CSorbethLayer::Ptr node;
  CMessageWindowTweenTarget window;

  bool Found() const { return node || window.object; }
  std::function<void(int)> Setter(int property) const {
    return node ? MakePropertySetter(node, property) : MakePropertySetter(window.object, property);
  }
  void Bind(TweenHandle handle) const {
    if (node) {
      node->AddTween(handle);
    } else if (window.tweens) {
      window.tweens->AddTween(handle);
    }
  }
  void FinishTweens() const {
    if (node) {
      node->FinishTweens();
    } else if (window.tweens) {
      window.tweens->FinishTweens();
    }
  }
};

// A flag attribute: set when present with any value but "0".
bool HasFlag(const CScriptBlock& command, const std::string& name) {
  return command.Has(name) && FlagValue(command, name);
}

class CTweenTags : public std::enable_shared_from_this<CTweenTags> {
 public:
  CTweenTags(CSorbeth& engine, CScreenContext& screen, CTextEffectSets& textEffects)
      : e_(engine), screen_(screen), textEffects_(textEffects) {}

  static void Register(CSorbeth& engine, CScreenContext& screen, CTextEffectSets& textEffects) {
    auto g = std::make_shared<CTweenTags>(engine, screen, textEffects);
    CTagRegistry& r = engine.Registry();
    r.Register("lytween", g, &CTweenTags::Lytween);
    r.Register("lytweendel", g, &CTweenTags::Lytweendel);
    r.Register("tweenset", g, &CTweenTags::Tweenset);
    r.Register("/tweenset", g, &CTweenTags::EndTweenset);
    r.Register("scetween", g, &CTweenTags::Scetween);
  }

  bool Lytween(CScriptBlock& command, bool replaying) {
    const std::string id = command.Get("id");
    const CTweenTarget target = FindTarget(id);
    if (!target.Found()) {
      e_.LogAt(2, command, kNoLayerMessage, command.name, id);
      return false;
    }
    const std::string paramName = command.Get("param");
    const int property = FindTweenProperty(paramName);
    if (property < 0) {
      e_.LogAt(2, command, kBadParamMessage, command.name, paramName);
      return false;
    }

    const bool scale = property == kTweenXScale || property == kTweenYScale;
    auto value = [&](const char* name) {
      const int v = AttrInt(command, name);
      return scale ? PercentToFixed(v) : v;
    };
    const int from = value("from");
    int ease = FindEasing(command.Get("ease"));
    if (ease < 0) ease = kEaseLinear;
    const int repeat = AttrInt(command, "repeat");
    // Reversals count only when no repetitions are given.
    const int yoyo = command.Has("repeat") ? 0 : AttrInt(command, "yoyo");
    const bool remove = HasFlag(command, "delete");
    const bool sync = HasFlag(command, "sync");

    std::function<void(int)> setter = target.Setter(property);
    auto tween = std::make_unique<TTween<int>>(setter, from, value("to"), AttrInt(command, "msec"),
                                               ease, AttrInt(command, "delay"));
    tween->SetRepeat(repeat);
    tween->SetYoyo(yoyo);

    // A tween of an open set runs only when the set closes, so waiting for it here would never
    // end: inside a set "sync" does not wait. Replaying a save never waits either.
    const bool waits = sync && !set_ && !replaying;
    std::weak_ptr<CTweenTags> self = weak_from_this();
    if (sync) {
      const int token = waits ? ++syncToken_ : 0;
      tween->SetCompletion([self, token] {
        if (auto tags = self.lock()) tags->ReleaseSync(token);
      });
    } else if (remove) {
      tween->SetCompletion([self, id] {
        if (auto tags = self.lock()) tags->RemoveNode(id);
      });
    }

    if (set_) {
      set_->Add(std::move(tween));
      setIds_.push_back(id);
    } else {
      setter(from);
      target.Bind(RegisterTween(std::move(tween)));
    }

    if (!replaying) Record(command, id, paramName, repeat, yoyo, remove);
    if (!waits) return false;
    e_.Caret().waitUntil = 0;
    e_.SetState(TimedWait);
    return true;
  }

  bool Lytweendel(CScriptBlock& command, bool replaying) {
    const std::string id = command.Get("id");
    const CTweenTarget target = FindTarget(id);
    if (target.Found()) target.FinishTweens();
    if (replaying) return false;
    CSaveData::Records& records = e_.SaveData().LayerRecords();
    auto it = records.find(id);
    if (it == records.end()) return false;
    std::erase_if(it->second, [](const CScriptBlock& record) { return record.name == "lytween"; });
    if (it->second.empty()) records.erase(it);
    return false;
  }

  bool Tweenset(CScriptBlock&, bool) {
    if (!set_) set_ = std::make_unique<CTweenQueue>();
    return false;
  }

  bool EndTweenset(CScriptBlock&, bool) {
    if (!set_) return false;
    const TweenHandle handle = RegisterTween(std::move(set_));
    set_.reset();
    for (const std::string& id : setIds_) {
      const CTweenTarget target = FindTarget(id);
      if (target.Found()) target.Bind(handle);
    }
    setIds_.clear();
    return false;
  }

  bool Scetween(CScriptBlock& command, bool) {
    const std::string typeName = command.Get("type");
    const int type = FindTextTweenType(typeName);
    if (type < 0) {
      e_.LogAt(1, command, kBadTypeMessage, command.name, typeName);
      return false;
    }
    const std::string mode = command.Get("mode");
    CTextEffectSets::List* list = textEffects_.Find(e_.CurrentMessageLayer(), type);
    if (mode == "init") {
      list->clear();
    } else if (mode == "add") {
      list->push_back(MakeTextEffect(command, type));
    } else {
      e_.LogAt(1, command, kBadModeMessage, command.name, mode);
    }
    return false;
  }

 private:
  // The node at `id`; "!" names the root when no node has that name, "~" and a name a message
  // window.
  CTweenTarget FindTarget(const std::string& id) const {
    CTweenTarget target;
    target.node = screen_.FindLayer(id);
    if (!target.node && id == "!") target.node = screen_.GetRoot();
    IMessageWindowTargets* windows = e_.Find<IMessageWindowTargets>();
    if (!target.node && !id.empty() && id[0] == '~' && windows) {
      target.window = windows->FindMessageWindowTweenTarget(id.substr(1));
    }
    return target;
  }

  // A tween that never ends by itself or removes its layer is replayed as it is; any other leaves
  // the property at its final value, which a `lyprop` record restores.
  void Record(const CScriptBlock& command, const std::string& id, const std::string& paramName,
              int repeat, int yoyo, bool remove) {
    if (repeat == -1 || yoyo == -1 || remove) {
      AppendLayerRecord(e_, id, command);
      return;
    }
    const char* finalValue = repeat == 0 && yoyo % 2 != 0 ? "from" : "to";
    CScriptBlock record;
    record.kind = command.kind;
    record.line = command.line;
    record.name = "lyprop";
    record.attributes["id"] = id;
    record.attributes[paramName] = command.Has(finalValue) ? command.Get(finalValue) : "0";
    MergeLayerRecord(e_, id, record);
  }

  // The completion of a "sync" tween: the scenario goes on, unless it has moved to another wait
  // since.
  void ReleaseSync(int token) {
    if (token == 0 || token != syncToken_) return;
    syncToken_ = 0;
    if (e_.State() == TimedWait && !e_.Caret().HasWait()) e_.SetState(Running);
  }

  // The completion of a "delete" tween: the node goes as with `lydel`.
  void RemoveNode(const std::string& id) {
    screen_.GetRoot()->SetChild(id, nullptr);
    RemoveLayerRecords(e_, id);
    if (CLog::Instance().Mode() != 0) screen_.GetSurfaceManager()->LogReport();
  }

  static CTextTweenInfo MakeTextEffect(const CScriptBlock& command, int type) {
    CTextTweenInfo info;
    if (command.Has("param")) {
      bool entire = false;
      const int property = FindTextTweenProperty(command.Get("param"), entire);
      if (property >= 0) {
        info.param = property;
        info.entire = entire;
      }
    }
    if (command.Has("ease")) {
      const int ease = FindEasing(command.Get("ease"));
      info.ease = ease < 0 ? kEaseLinear : ease;
    }
    info.diff = AttrInt(command, "diff");
    if (info.param == kTweenXScale || info.param == kTweenYScale) {
      info.diff = PercentToFixed(info.diff);
    }
    info.msec = AttrInt(command, "msec");
    info.delay = AttrInt(command, "delay");
    info.randomDelay = HasFlag(command, "randomdelay");
    info.type = type;
    info.appearing = IsAppearingTextTweenType(type);
    return info;
  }

  CSorbeth& e_;
  CScreenContext& screen_;
  CTextEffectSets& textEffects_;
  std::unique_ptr<CTweenQueue> set_;
  std::vector<std::string> setIds_;
  int syncToken_ = 0;
};

}  // namespace

void RegisterTweenTags(CSorbeth& engine, CScreenContext& screen, CTextEffectSets& textEffects) {
  CTweenTags::Register(engine, screen, textEffects);
}

}  // namespace sorbeth
