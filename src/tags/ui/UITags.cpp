// The `slider`, `uidel` and `ime` tags.
#include "base/Numbers.h"
#include "display/ScreenContext.h"
#include "display/UISlider.h"
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "script/TagAttributes.h"
#include "tags/display/ScreenModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"
#include "tags/ui/UIModule.h"

namespace sorbeth {

class CUIModule::CTags {
 public:
  explicit CTags(CUIModule& module) : module_(module), e_(*module.engine_) {}

  // Builds a slider bound to an integer variable, and every slide writes the new value back to
  // that variable.
  bool Slider(CScriptBlock& command, bool) {
    CScreenContext* screen = module_.Screen();
    CUISlider::Parameters parameters;
    parameters["x"] = AttrInt(command, "x");
    parameters["y"] = AttrInt(command, "y");
    // Width and height are passed only when given; otherwise the slider's parameters leave them
    // out.
    if (command.Has("width")) parameters["width"] = AttrInt(command, "width");
    if (command.Has("height")) parameters["height"] = AttrInt(command, "height");
    parameters["background_path"] = command.Get("background_path");
    parameters["controller_path"] = command.Get("controller_path");
    parameters["var_min"] = AttrInt(command, "var_min");
    parameters["var_max"] = AttrInt(command, "var_max");
    const std::string variable = command.Get("var_name");
    // The slider starts at the variable's present value, narrowed to int.
    parameters["var_now"] = static_cast<int>(e_.Variables().GetInt(variable));
    CSorbeth* engine = &e_;
    parameters["onslide"] = CUISlider::SlideCallback(
        [engine, variable](int value) { engine->Variables().SetInt(variable, value); });
    std::shared_ptr<CUISlider> slider;
    if (screen) {
      slider = std::make_shared<CUISlider>(screen->SharedLayerFactory(),
                                           screen->GetSurfaceManager(), &screen->GetPointerState());
    }
    // Init returning true means failure. Without a screen no slider is made, and the same message
    // is logged.
    if (!slider || slider->Init(parameters)) {
      e_.LogAt(1, command, "[%s] パラメータが不足しているか、間違っています。", command.name);
      return false;
    }
    // Reached only with a slider, and therefore only with a screen.
    screen->Controls().Set(command.Get("id"), std::move(slider));
    return false;
  }

  bool Uidel(CScriptBlock& command, bool) {
    // Without a screen, nothing is removed.
    if (CScreenContext* screen = module_.Screen()) screen->Controls().Remove(command.Get("id"));
    return false;
  }

  // Any type other than "field" uses the input-method entry in the current message layer.
  bool Ime(CScriptBlock& command, bool) {
    const std::string variable = command.Get("varname");
    const std::string& defaultText = command.Get("default");
    CSorbeth* engine = &e_;
    TextChangeHandler change = [engine, variable](const std::string& text) {
      engine->Variables().SetString(variable, text);
    };
    CUIModule* module = &module_;
    TextFinishHandler finish = [module] { module->FinishInput(); };

    if (command.Get("type") == "field") {
      // The rectangle is kept in logical pixels so that Relayout can place the field again after
      // the window changes.
      module_.fieldRect_ = {AttrInt(command, "left"), AttrInt(command, "top"),
                            AttrInt(command, "width"), AttrInt(command, "height")};
      CTextFieldSetup setup;
      setup.window = module_.window_;
      if (CScreenContext* screen = module_.Screen()) {
        setup.layers = screen->SharedLayerFactory();
        setup.surfaces = screen->SharedSurfaceFactory();
      }
      // Without a text module, the field gets no fallback faces.
      if (CTextModule* text = e_.Find<CTextModule>()) setup.faces = text->FallbackFaces();
      setup.clock = [engine] { return engine->Now(); };
      setup.encoding = e_.Encoding();
      module_.field_ = std::make_unique<CTextField>(std::move(setup));
      // PlaceField returns true when the field cannot be made.
      if (module_.PlaceField(defaultText)) {
        // Without a field the player could never end the wait: the input ends at once.
        module_.field_.reset();
        e_.LogAt(1, command, "[%s] テキスト入力欄を作成できないため、初期値で入力を終了します。",
                 command.name);
        // The variable gets the default text and no wait begins, so the script goes on.
        change(defaultText);
        return false;
      }
      module_.field_->SetChangeHandler(std::move(change));
      module_.field_->SetFinishHandler(std::move(finish));
    } else {
      CMessageModule* messages = e_.Find<CMessageModule>();
      if (!messages || !messages->Current().renderer) {
        e_.LogAt(1, command, "[%s] メッセージレイヤーがないため、初期値で入力を終了します。",
                 command.name);
        change(defaultText);
        return false;
      }
      module_.ime_ = std::make_unique<CIme>(module_.window_, e_.Encoding());
      // The entry writes into the current message layer's renderer, starting with the default
      // text.
      module_.ime_->Init(messages->Current().renderer, 0, 0, defaultText);
      module_.ime_->SetChangeHandler(std::move(change));
      module_.ime_->SetFinishHandler(std::move(finish));
      if (CScreenContext* screen = module_.Screen())
        module_.ime_->PlaceInputWindow(screen->GetPresentation());
    }
    // Every path that reaches this point has set a finish handler, and that handler calls
    // FinishInput to leave this wait.
    e_.BeginTextInputWait();
    return false;
  }

 private:
  CUIModule& module_;
  CSorbeth& e_;
};

void CUIModule::RegisterTags(CSorbeth& engine) {
  engine_ = &engine;
  // The screen module is looked up once, here; a screen module added after this point is not seen.
  screen_ = engine.Find<CScreenModule>();
  auto tags = std::make_shared<CTags>(*this);
  CTagRegistry& r = engine.Registry();
  r.Register("slider", tags, &CTags::Slider);
  r.Register("uidel", tags, &CTags::Uidel);
  r.Register("ime", tags, &CTags::Ime);
}

}  // namespace sorbeth
