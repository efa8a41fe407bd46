// The transition tag `trans`: shows the back page of the layer tree at once, by a cross-fade or
// through a rule image, and makes the scenario wait until the transition ends.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "anim/Tween.h"
#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"
#include "script/TagAttributes.h"
#include "tags/display/AnimationTags.h"

namespace sorbeth {

namespace {

constexpr const char* kRuleMissingMessage =
    "エクスターナルトランジション用のルール画像が読み込めません。";
constexpr const char* kRuleNotGreyMessage =
    "エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。";

// The soft edge is kept where the threshold's end value, 255 + vague, is still an int.
constexpr int kMaxVague = INT_MAX - 255;

class CTransitionTags : public std::enable_shared_from_this<CTransitionTags> {
 public:
  CTransitionTags(CSorbeth& engine, CScreenContext& screen) : e_(engine), screen_(screen) {}

  static void Register(CSorbeth& engine, CScreenContext& screen) {
    auto g = std::make_shared<CTransitionTags>(engine, screen);
    engine.Registry().Register("trans", g, &CTransitionTags::Trans);
  }

  bool Trans(CScriptBlock& command, bool) {
    const std::string type = command.Get("type");
    if (type == "0") {
      EndNow();
      return false;
    }
    if (type != "1" && type != "2") return false;
    CScreenTransition* transition = screen_.GetTransition();
    if (!transition) return false;

    CSurface rule;
    if (type == "2") {
      if (screen_.GetLoaders()->LoadFile(&rule, command.Get("rule"))) {
        e_.LogAt(1, command, kRuleMissingMessage);
        return false;
      }
      if (rule.GetPixelBits() != ISurface::PIXEL_A8) {
        e_.LogAt(1, command, kRuleNotGreyMessage);
        return false;
      }
    }

    // A transition already running is replaced: its tween stops without ending anything, so the
    // pair ends with one flip.
    e_.StopTransitionTween();

    std::weak_ptr<CScreenTransition> weak = screen_.SharedTransition();
    std::unique_ptr<TTween<int>> tween;
    const int time = AttrInt(command, "time");
    CScreenTransition::Mode mode = CScreenTransition::kCrossFade;
    int vague = 0;
    if (type == "2") {
      vague = std::clamp(AttrInt(command, "vague"), -kMaxVague, kMaxVague);
      mode = transition->BeginRule(rule, vague);
    } else {
      transition->BeginCrossFade();
    }
    if (mode == CScreenTransition::kRule) {
      tween = std::make_unique<TTween<int>>(
          [weak](int threshold) {
            if (auto t = weak.lock()) t->SetThreshold(threshold);
          },
          -vague, 255 + vague, time);
    } else {
      tween = std::make_unique<TTween<int>>(
          [weak](int alpha) {
            if (auto t = weak.lock()) t->SetOverlayAlpha(alpha);
          },
          0, 255, time);
    }
    std::weak_ptr<CTransitionTags> self = weak_from_this();
    tween->SetCompletion([self] {
      if (auto tags = self.lock()) tags->EndNow();
    });
    const std::string input = command.Get("input");
    const bool cuttable = !(input == "0" || (input == "2" && !e_.IsSkipping()));
    e_.WaitForTransition(RegisterTween(std::move(tween)), cuttable);
    return true;
  }

 private:
  // Ends the transition and flips the root; the scenario leaves the transition wait.
  void EndNow() {
    if (e_.State() == Transition) {
      const TweenHandle tween = e_.TakeTransitionTween();
      // Finishing the tween comes back here with the handle already cleared.
      if (tween) FinishTween(tween);
      e_.CompleteTransition();
    } else {
      screen_.Flip();
    }
  }

  CSorbeth& e_;
  CScreenContext& screen_;
};

}  // namespace

void RegisterTransitionTags(CSorbeth& engine, CScreenContext& screen) {
  CTransitionTags::Register(engine, screen);
}

}  // namespace sorbeth
