/*
 * Builds a slider from named parameters and drives it every frame. Init loads the background and
 * knob images from the surface cache into factory layers, works out how far the knob can travel,
 * and places the knob for the starting value. OnUpdate maps the pointer into the slider's pixels,
 * starts a drag only on a press inside the background, and then turns the knob's place back into a
 * value for the slide callback. Values map linearly between [minimum, minimum + range] and [start,
 * start + travel]. The destructor gives both images back.
 */
#include "display/UISlider.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sorbeth {
namespace {

// Returns null when the name is absent or holds another alternative, so a parameter of the wrong
// kind fails like a missing one.
template <class T>
const T* Find(const CUISlider::Parameters& parameters, const char* name) {
  auto it = parameters.find(name);
  return it == parameters.end() ? nullptr : std::get_if<T>(&it->second);
}

// a * b / c in 64 bits (scenario values may be anything an int holds), truncated toward zero and
// kept within an int.
int MulDiv(int64_t a, int64_t b, int64_t c) {
  const int64_t product = a * b;  // |a|, |b| < 2^32: no overflow
  const int64_t value = product / c;
  // Division truncates toward zero, so -7 * 3 / 2 gives -10, not -11.
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

}  // namespace

// The pointer state is only observed, not owned, and may be null, which disables dragging.
CUISlider::CUISlider(std::shared_ptr<ILayerFactory> layers,
                     std::shared_ptr<CSurfaceManager> surfaces, const CPointerState* pointer)
    : layers_(std::move(layers)), surfaces_(std::move(surfaces)), pointer_(pointer) {}

CUISlider::~CUISlider() {
  if (!surfaces_) return;
  // Either layer may be null when Init stopped early; only images that were actually set are
  // released.
  for (const auto& layer : {background_, knob_}) {
    if (layer && layer->GetImage()) surfaces_->ReleaseSurface(layer->GetImage().get());
  }
}

std::shared_ptr<ILayer> CUISlider::LoadLayer(const std::string& path) {
  if (!layers_ || !surfaces_) return nullptr;
  std::shared_ptr<ISurface> image = surfaces_->GetSurface(path);
  if (!image) return nullptr;
  std::shared_ptr<ILayer> layer = layers_->Create();
  // The surface already taken is given back, so a failed load holds nothing.
  if (!layer) {
    surfaces_->ReleaseSurface(image.get());
    return nullptr;
  }
  layer->SetImage(image);
  return layer;
}

bool CUISlider::Init(const Parameters& p) {
  // Width is checked first, so a slider given both width and height is horizontal.
  if (p.count("width")) {
    horizontal_ = true;
  } else if (p.count("height")) {
    horizontal_ = false;
  } else {
    return true;
  }
  const int* x = Find<int>(p, "x");
  const int* y = Find<int>(p, "y");
  const int* varMin = Find<int>(p, "var_min");
  const int* varMax = Find<int>(p, "var_max");
  const int* varNow = Find<int>(p, "var_now");
  const std::string* backgroundPath = Find<std::string>(p, "background_path");
  const std::string* knobPath = Find<std::string>(p, "controller_path");
  const SlideCallback* onSlide = Find<SlideCallback>(p, "onslide");
  if (!x || !y || !varMin || !varMax || !varNow || !backgroundPath || !knobPath || !onSlide) {
    return true;
  }
  // Done in 64 bits: var_min INT_MIN and var_max INT_MAX give 2^32 - 1, which is rejected.
  const int64_t range = int64_t{*varMax} - *varMin;
  if (range == 0 || range > INT_MAX || range < INT_MIN) return true;
  minimum_ = *varMin;
  range_ = static_cast<int>(range);
  onSlide_ = *onSlide;

  background_ = LoadLayer(*backgroundPath);
  if (!background_) return true;
  background_->SetLeft(*x);
  background_->SetTop(*y);
  knob_ = LoadLayer(*knobPath);
  if (!knob_) return true;
  // Background 210 wide and knob 10 wide give travel 200.
  travel_ = horizontal_ ? background_->GetWidth() - knob_->GetWidth()
                        : background_->GetHeight() - knob_->GetHeight();
  if (travel_ == 0) return true;
  // var_min 0, var_max 100, var_now 25, travel 200: offset = 25 * 200 / 100 = 50.
  const int offset = MulDiv(int64_t{*varNow} - minimum_, travel_, range_);
  if (horizontal_) {
    knob_->SetLeft(static_cast<int>(std::clamp<int64_t>(int64_t{*x} + offset, INT_MIN, INT_MAX)));
    knob_->SetTop(*y);
  } else {
    knob_->SetLeft(*x);
    knob_->SetTop(static_cast<int>(std::clamp<int64_t>(int64_t{*y} + offset, INT_MIN, INT_MAX)));
  }
  return false;
}

int CUISlider::AxisStart() const {
  return horizontal_ ? background_->GetLeft() : background_->GetTop();
}

void CUISlider::OnUpdate(const CMatrix2D& world, float, int) {
  if (!background_ || !knob_ || !pointer_ || travel_ == 0) return;
  if (!pointer_->down) {
    dragging_ = false;
    return;
  }
  // The pointer in the slider's own pixels; the knob is held by its middle.
  float p = 0, q = 0;
  world.Inverse().Apply(static_cast<float>(pointer_->x) + 0.5f,
                        static_cast<float>(pointer_->y) + 0.5f, p, q);
  if (horizontal_) {
    // Integer halving, so an 11-pixel knob is shifted by 5.
    p -= static_cast<float>(knob_->GetWidth() / 2);
  } else {
    q -= static_cast<float>(knob_->GetHeight() / 2);
  }
  if (!dragging_) {
    // Edges included; computed wide, as scenario coordinates may lie anywhere an int reaches.
    const double left = background_->GetLeft(), top = background_->GetTop();
    const double right = left + background_->GetWidth() - 1;
    const double bottom = top + background_->GetHeight() - 1;
    // Requires a press in this frame; a held pointer that moves onto the slider does not start a
    // drag.
    if (pointer_->triggered && left <= p && p <= right && top <= q && q <= bottom) {
      dragging_ = true;
      // The first drag step always moves the knob.
      lastPointer_ = std::numeric_limits<float>::quiet_NaN();
    }
    return;
  }
  const float a = horizontal_ ? p : q;
  // An unchanged pointer neither moves the knob nor calls back.
  if (a == lastPointer_) return;
  lastPointer_ = a;
  const int start = AxisStart();
  const double end = static_cast<double>(start) + travel_;
  int position;
  // With start 10 and travel 200, a = 60.5 gives position 60; a = 210 or more pins the knob at
  // 210.
  if (static_cast<double>(start) <= a && a < end) {
    position = static_cast<int>(std::floor(a));
  } else if (a < static_cast<float>(start)) {
    position = start;
  } else {
    position = static_cast<int>(std::clamp<int64_t>(int64_t{start} + travel_, INT_MIN, INT_MAX));
  }
  if (horizontal_) {
    knob_->SetLeft(position);
  } else {
    knob_->SetTop(position);
  }
  if (onSlide_) {
    // Position 60, start 10, range 100, travel 200: value = 0 + 50 * 100 / 200 = 25.
    onSlide_(static_cast<int>(std::clamp<int64_t>(
        int64_t{minimum_} + MulDiv(int64_t{position} - start, range_, travel_), INT_MIN, INT_MAX)));
  }
}

void CUISlider::OnDraw(const CMatrix2D& world, float alpha, int) {
  // The knob is drawn second, so it shows above the background.
  if (background_) background_->Draw(world, alpha);
  if (knob_) knob_->Draw(world, alpha);
}

}  // namespace sorbeth
