// The 31 easing curves that shape a tween's value over its duration.
//
// Every curve maps elapsed time t (0..d ms) to a value that starts at b and arrives at b + c.
// The results must agree bit for bit with saved games and scenario expectations, so the curve
// constants are single-precision values widened to double and each formula is evaluated in the
// written order (left to right, powers as repeated products).
#pragma once

#include <string_view>

namespace sorbeth {

// Curve indices; the names are those scenarios use in their "ease" attributes.
enum EEasing : int {
  kEaseLinear = 0,
  kEaseInQuad,
  kEaseOutQuad,
  kEaseInOutQuad,
  kEaseInCubic,
  kEaseOutCubic,
  kEaseInOutCubic,
  kEaseInQuart,
  kEaseOutQuart,
  kEaseInOutQuart,
  kEaseInQuint,
  kEaseOutQuint,
  kEaseInOutQuint,
  kEaseInExpo,
  kEaseOutExpo,
  kEaseInOutExpo,
  kEaseInCirc,
  kEaseOutCirc,
  kEaseInOutCirc,
  kEaseInSine,
  kEaseOutSine,
  kEaseInOutSine,
  kEaseInBack,
  kEaseOutBack,
  kEaseInOutBack,
  kEaseInElastic,
  kEaseOutElastic,
  kEaseInOutElastic,
  kEaseInBounce,
  kEaseOutBounce,
  kEaseInOutBounce,
  kEasingCount
};

// The curve's value at time t of d, from b by c. `param1` is the back overshoot or the elastic
// amplitude, `param2` the elastic period in ms; 0 selects the default for either. An index
// outside 0..30 behaves as linear.
double Ease(int ease, double t, double b, double c, double d, double param1 = 0.0,
            double param2 = 0.0);

// The index of a curve name ("easein_quad" ... "easeinout_bounce"; "linear" and "none" name
// curve 0), or -1 for a name that is none of them. Callers fall back to linear on -1.
int FindEasing(std::string_view name);

// The scenario name of a curve: "linear" for 0 and for indices outside the table.
const char* EasingName(int ease);

}  // namespace sorbeth
