// The auto-mode indicator layer of a message layer: shown while auto mode is on, hidden when it
// ends, even after `automode` without `layer` switched the indicator off.
#include <gtest/gtest.h>

#include "DisplayHarness.h"

namespace sorbeth::test {
namespace {

TEST(AutoModeIndicator, IsHiddenWhenAutoModeEndsAfterTheIndicatorWasSwitchedOff) {
  const auto white = MakeImage(2, 2, ISurface::PIXEL_X8R8G8B8, [](int, int) { return ~0u; });
  CDisplayHarness h(Files{{"main.iet",
                           "[lyc id=autoicon file=icon.png][lyprop id=autoicon visible=0][flip]"
                           "[automode allow=1 layer=autoicon][@]"
                           "[automode allow=0][stop]"},
                          {"icon.png", EncodeImage(*white)}});
  ASSERT_FALSE(h.Boot());
  h.Frame();
  ASSERT_EQ(h.engine->State(), ClickWait);
  EXPECT_FALSE(h.screen.FindLayer("autoicon")->IsVisible());
  h.keys.triggered = {kKeyA};  // auto mode on: the icon shows
  h.Frame();
  EXPECT_TRUE(h.engine->AutoMode());
  EXPECT_TRUE(h.screen.FindLayer("autoicon")->IsVisible());
  h.Frames(80);  // the auto-mode delay ends the wait; `automode allow=0` ends auto mode
  ASSERT_EQ(h.engine->State(), Stopped);
  EXPECT_FALSE(h.engine->AutoMode());
  EXPECT_FALSE(h.screen.FindLayer("autoicon")->IsVisible());
}

}  // namespace
}  // namespace sorbeth::test
