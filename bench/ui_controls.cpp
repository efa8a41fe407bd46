// A 1280 x 720 frame with a slider (a 400 x 20 background and a 40 x 20 knob) and a text field
// holding 1023 characters (IPA Gothic through the fallback faces, glyphs cached): a frame where
// nothing changes (the field's picture is kept), and a frame where the player types one character
// at the caret in the middle of the text (the field is drawn again).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "display/UISlider.h"
#include "graphics/SoftwareRenderer.h"
#include "platform/fontconfig/FontFinder.h"
#include "text/TextField.h"

namespace sorbeth {
namespace {

class CFixedSurfaces : public CSurfaceManager {
 public:
  CFixedSurfaces() : CSurfaceManager(std::make_shared<CSurfaceFactory>(), nullptr, 0) {}
  std::shared_ptr<ISurface> GetSurface(const std::string& name) override {
    auto surface = std::make_shared<CSurface>();
    surface->Init(name == "bg" ? 400 : 40, 20, ISurface::PIXEL_A8R8G8B8, 0);
    surface->Fill(name == "bg" ? static_cast<int>(0x800000FFu) : static_cast<int>(0xFFFF0000u));
    return surface;
  }
  void ReleaseSurface(const ISurface*) override {}
};

class CNoTextInput : public ITextInputWindow {
 public:
  void StartTextInput(int, int, int, int) override {}
  void StopTextInput() override {}
  bool IsTextInputActive() const override { return true; }
  bool GetClipboardText(std::string&) override { return true; }
};

struct CScene {
  std::shared_ptr<CSoftwareRenderer> renderer = std::make_shared<CSoftwareRenderer>();
  CSurface frame;
  CPointerState pointer;
  CNoTextInput input;
  std::shared_ptr<CUISlider> slider;
  std::unique_ptr<CTextField> field;
  uint32_t now = 10000;

  bool Build() {
    frame.Init(1280, 720, ISurface::PIXEL_X8R8G8B8, 0);
    renderer->SetRenderTarget(&frame);
    auto layers = std::make_shared<CLayerFactory>(renderer, &pointer);
    slider = std::make_shared<CUISlider>(layers, std::make_shared<CFixedSurfaces>(), &pointer);
    CUISlider::Parameters p{{"x", 100},
                            {"y", 600},
                            {"width", 400},
                            {"var_min", 0},
                            {"var_max", 100},
                            {"var_now", 50},
                            {"background_path", std::string("bg")},
                            {"controller_path", std::string("knob")},
                            {"onslide", CUISlider::SlideCallback([](int) {})}};
    if (slider->Init(p)) return false;
    CTextFieldSetup setup;
    setup.window = &input;
    setup.faces = std::make_shared<CFallbackFaces>(std::make_shared<CFontconfigFinder>());
    setup.layers = layers;
    setup.surfaces = std::make_shared<CSurfaceFactory>();
    setup.clock = [this] { return now; };
    setup.encoding = kUtf8;
    field = std::make_unique<CTextField>(std::move(setup));
    std::string text;
    for (int i = 0; i < 1023; ++i) text += i % 2 ? "\u3042" : "\u6f22";
    if (field->Init(100, 100, 1000, 32, text)) return false;
    // The caret in the middle, so that typing redraws the whole visible text.
    WindowEvent left;
    left.type = WindowEventType::kKeyDown;
    left.key = 37;
    for (int i = 0; i < 512; ++i) field->OnMessage(left);
    DrawFrame();
    return true;
  }
  void DrawFrame() {
    slider->Update(CMatrix2D(), 255);
    slider->Draw(CMatrix2D(), 255);
    field->Draw();
  }
};

void BM_FrameWithSliderAndFullField(benchmark::State& state) {
  CScene scene;
  if (!scene.Build()) return state.SkipWithError("the scene could not be built");
  for (auto _ : state) scene.DrawFrame();
}
BENCHMARK(BM_FrameWithSliderAndFullField)->Unit(benchmark::kMicrosecond);

void BM_FrameTypingIntoFullField(benchmark::State& state) {
  CScene scene;
  if (!scene.Build()) return state.SkipWithError("the scene could not be built");
  WindowEvent typed;
  typed.type = WindowEventType::kTextInput;
  typed.text = "\u3044";
  WindowEvent erase;
  erase.type = WindowEventType::kChar;
  erase.key = 8;
  bool add = false;
  for (auto _ : state) {
    // The field is full: a character typed is refused, so a Backspace makes room each other frame.
    scene.field->OnMessage((add = !add) ? erase : typed);
    scene.DrawFrame();
  }
}
BENCHMARK(BM_FrameTypingIntoFullField)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorbeth
