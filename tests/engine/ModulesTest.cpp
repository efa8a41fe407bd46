// The engine's modules: the frame runs their slots in one fixed order, boot reaches each of them,
// a missing subsystem answers as if it had nothing to do, and every tag of the catalogue is
// registered exactly once, by its subsystem or as pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "platform/headless/HeadlessSound.h"
#include "tags/TagCatalogue.h"
#include "tags/backlog/BacklogModule.h"
#include "tags/display/ScreenModule.h"
#include "tags/net/NetModule.h"
#include "tags/sound/SoundModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"
#include "tags/video/VideoModule.h"

namespace sorbeth::test {
namespace {

class CSlotRecorder : public IEngineModule {
 public:
  CSlotRecorder(std::string name, std::vector<std::string>& calls)
      : name_(std::move(name)), calls_(calls) {}
  void Boot() override { calls_.push_back(name_ + " boot"); }
  void Update(FrameSlot slot, uint32_t now) override {
    calls_.push_back(name_ + " update " + std::to_string(static_cast<int>(slot)) + " at " +
                     std::to_string(now));
  }
  void Draw(DrawSlot slot) override {
    calls_.push_back(name_ + " draw " + std::to_string(static_cast<int>(slot)));
  }

 private:
  std::string name_;
  std::vector<std::string>& calls_;
};

TEST(Modules, AFrameRunsEverySlotInOrderAndModulesInTheirOrderWithinASlot) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  std::vector<std::string> calls;
  h.engine->AddModule(std::make_unique<CSlotRecorder>("a", calls));
  h.engine->AddModule(std::make_unique<CSlotRecorder>("b", calls));
  ASSERT_FALSE(h.Boot());
  EXPECT_EQ(calls, (std::vector<std::string>{"a boot", "b boot"}));

  calls.clear();
  h.engine->RunFrame(2000, true);
  std::vector<std::string> expected;
  for (int slot = 0; slot <= static_cast<int>(FrameSlot::kVolumes); ++slot) {
    for (const char* name : {"a", "b"}) {
      expected.push_back(std::string(name) + " update " + std::to_string(slot) + " at 2000");
    }
  }
  for (int slot = 0; slot <= static_cast<int>(DrawSlot::kEnd); ++slot) {
    for (const char* name : {"a", "b"}) {
      expected.push_back(std::string(name) + " draw " + std::to_string(slot));
    }
  }
  EXPECT_EQ(calls, expected);

  // A late frame is updated but not drawn.
  calls.clear();
  h.engine->RunFrame(2016, false);
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& call) {
    return call.find(" draw ") != std::string::npos;
  }));
}

TEST(Modules, WithoutTextOrBacklogModulesWaitsEndAndTheBacklogStaysClosed) {
  // No message layers: a click wait ends on a click, `wait scenario=1` at once; with no backlog
  // module, the requested backlog does not open.
  CEngineHarness h(Files{{"main.iet",
                          "[exec command=backlog][@][var name=a data=1]"
                          "[wait scenario=1][var name=b data=1][stop]"}});
  h.engine.reset();
  h.engine = std::make_unique<CSorbeth>(CEngineSetup::FromConfiguration(&h.host));
  AddStandardModules(*h.engine);
  h.engine->AddModule(std::make_unique<CFakeKeysModule>(h.keys));
  ASSERT_FALSE(h.Boot());
  h.Frames(3);  // the request is served (and refused) in the first frame of the wait
  EXPECT_EQ(h.engine->State(), ClickWait);
  h.keys.triggered = {kKeyLeftButton};
  h.Frame();
  EXPECT_EQ(h.Var("a"), "1");
  h.Frame();
  EXPECT_EQ(h.Var("b"), "1");
}

TEST(Modules, EveryCatalogueTagIsRegisteredOnceByItsSubsystemOrAsPending) {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  // The modules of this build without the pending ones: the engine's own tags, the screen's and
  // the network's, the Lua bridge's, the sound's, the text's, the backlog's, the video's.
  CSorbeth engine(CEngineSetup::FromConfiguration());
  engine.AddModule(std::make_unique<CEngineTagsModule>());
  engine.AddModule(std::make_unique<CScreenModule>(std::make_unique<CScreenContext>()));
  engine.AddModule(std::make_unique<CNetModule>());
  engine.AddModule(std::make_unique<CLuaModule>());
  engine.AddModule(
      std::make_unique<CSoundModule>(std::make_shared<CHeadlessSoundFactory>(SharedClock())));
  engine.AddModule(std::make_unique<CTextModule>());
  engine.AddModule(std::make_unique<CMessageModule>());
  engine.AddModule(std::make_unique<CBacklogModule>());
  engine.AddModule(std::make_unique<CVideoModule>(nullptr, CVideoSetup{}));
  const std::vector<std::string> built = engine.Registry().Names();

  std::vector<std::string> pending = CPendingTagsModule::Names();
  std::sort(pending.begin(), pending.end());
  std::vector<std::string> catalogue = TagCatalogue();
  std::sort(catalogue.begin(), catalogue.end());
  ASSERT_EQ(std::adjacent_find(catalogue.begin(), catalogue.end()), catalogue.end());

  std::vector<std::string> both, all;
  std::set_intersection(built.begin(), built.end(), pending.begin(), pending.end(),
                        std::back_inserter(both));
  std::set_union(built.begin(), built.end(), pending.begin(), pending.end(),
                 std::back_inserter(all));
  EXPECT_TRUE(both.empty()) << "pending and built: " << ::testing::PrintToString(both);
  EXPECT_EQ(all, catalogue);
}

}  // namespace
}  // namespace sorbeth::test
