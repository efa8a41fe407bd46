// A slider: a background image and a knob image that the player drags along the background,
// binding an integer between a minimum and a maximum to the knob's place. The value goes out
// through the slide callback (the `slider` tag stores it in a variable) whenever the knob moves.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "display/DisplayObject.h"
#include "display/Layer.h"
#include "graphics/SurfaceManager.h"

namespace sorbeth {

class CUISlider : public CDisplayObject {
 public:
  using SlideCallback = std::function<void(int)>;
  using Parameter = std::variant<int, std::string, SlideCallback>;
  // "x", "y", "width" or "height" (only whether present counts), "var_min", "var_max",
  // "var_now" (ints); "background_path", "controller_path" (strings); "onslide".
  using Parameters = std::map<std::string, Parameter>;

  // The images come from `surfaces` and are given back when the slider goes; the layers are made
  // by `layers`; `pointer` is the screen's pointer (back-buffer pixels and the primary button).
  CUISlider(std::shared_ptr<ILayerFactory> layers, std::shared_ptr<CSurfaceManager> surfaces,
            const CPointerState* pointer);
  ~CUISlider() override;
  CUISlider(const CUISlider&) = delete;
  CUISlider& operator=(const CUISlider&) = delete;

  // True on failure: neither width nor height, a parameter missing or of the wrong kind, an
  // image that cannot be loaded, or a slider with nothing to slide (maximum equal to minimum, or
  // a knob as long as its background), which would divide by zero.
  bool Init(const Parameters& parameters);

  bool IsHorizontal() const { return horizontal_; }
  int GetTravel() const { return travel_; }
  const std::shared_ptr<ILayer>& GetBackground() const { return background_; }
  const std::shared_ptr<ILayer>& GetKnob() const { return knob_; }
  bool IsDragging() const { return dragging_; }

 protected:
  void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
  void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

 private:
  std::shared_ptr<ILayer> LoadLayer(const std::string& path);
  // The knob's start along the axis (the background's left or top).
  int AxisStart() const;

  std::shared_ptr<ILayerFactory> layers_;
  std::shared_ptr<CSurfaceManager> surfaces_;
  const CPointerState* pointer_;
  bool horizontal_ = true;
  std::shared_ptr<ILayer> background_;
  std::shared_ptr<ILayer> knob_;
  int travel_ = 0;
  int minimum_ = 0;
  int range_ = 0;
  SlideCallback onSlide_;
  float lastPointer_ = 0;
  bool dragging_ = false;
};

}  // namespace sorbeth
