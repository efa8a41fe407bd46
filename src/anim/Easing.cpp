/*
 * Computes the easing curves of tweens: Ease maps a time t in [0, d] to a value that starts at b
 * and changes by c. It picks one of five family helpers by the range that holds the index, and
 * each helper, like Ease itself, falls back to the linear b + t * c / d for an index it does not
 * handle. FindEasing and EasingName map between indices and the names in kNames. Only back and
 * elastic read param1 and param2, and zero selects their defaults.
 */
#include "anim/Easing.h"

#include <array>
#include <cmath>

namespace sorbeth {
namespace {

// Single-precision constants widened to double: the widened value, not the decimal one, is what
// the curves must use.
constexpr double kBackOvershoot = 1.70158f;
constexpr double kBackInOutFactor = 1.525f;
constexpr double kElasticPeriod = 0.3f;
constexpr double kElasticInOutPeriod = 0.45f;
constexpr double kHalfPi = 1.5707964f;
constexpr double kPi = 3.1415927f;
constexpr double kTwoPi = 6.2831855f;
constexpr double kBounce1 = 0.36363637f;        // 1 / 2.75
constexpr double kBounce2 = 0.72727275f;        // 2 / 2.75
constexpr double kBounce3 = 0.90909094f;        // 2.5 / 2.75
constexpr double kBounceOffset2 = 0.54545456f;  // 1.5 / 2.75
constexpr double kBounceOffset3 = 0.8181818f;   // 2.25 / 2.75
constexpr double kBounceOffset4 = 0.95454544f;  // 2.625 / 2.75

// The order must follow the ease constants, since FindEasing returns a name's position as its
// index and EasingName indexes by the constant.
constexpr std::array<const char*, kEasingCount> kNames = {
    "linear",          "easein_quad",     "easeout_quad",      "easeinout_quad", "easein_cubic",
    "easeout_cubic",   "easeinout_cubic", "easein_quart",      "easeout_quart",  "easeinout_quart",
    "easein_quint",    "easeout_quint",   "easeinout_quint",   "easein_expo",    "easeout_expo",
    "easeinout_expo",  "easein_circ",     "easeout_circ",      "easeinout_circ", "easein_sine",
    "easeout_sine",    "easeinout_sine",  "easein_back",       "easeout_back",   "easeinout_back",
    "easein_elastic",  "easeout_elastic", "easeinout_elastic", "easein_bounce",  "easeout_bounce",
    "easeinout_bounce"};

// Returns only the bounce offset, scaled by c and without b, from four parabolas chosen by the
// first threshold that x falls below. At x = 0.5 the second band gives y of about -0.04545, so
// about 0.015625 + 0.75 = 0.765625 of c; at x = 1 the last band gives about c.
double Bounce(double t, double c, double d) {
  const double x = t / d;
  if (x < kBounce1) return c * 7.5625 * (x * x);
  if (x < kBounce2) {
    const double y = x - kBounceOffset2;
    return c * (7.5625 * (y * y) + 0.75);
  }
  if (x < kBounce3) {
    const double y = x - kBounceOffset3;
    return c * (7.5625 * (y * y) + 0.9375);
  }
  const double y = x - kBounceOffset4;
  return c * (7.5625 * (y * y) + 0.984375);
}

// The elastic curves' amplitude and phase shift. A missing amplitude, or one too small to reach
// the change, is replaced by the change itself.
struct SElastic {
  double a;
  double sigma;
};

// With a equal to c the asin is of 1, giving p / 2π · π / 2 = p / 4, so both branches agree there;
// c = 100 with a = 0 or 50 gives {100, p / 4}.
SElastic ElasticShape(double c, double a, double p) {
  if (a == 0.0 || a < std::fabs(std::trunc(c))) return {c, p / 4};
  return {a, p / kTwoPi * std::asin(c / a)};
}

double BackOvershoot(double param1) {
  return param1 == 0.0 ? kBackOvershoot : param1;
}

// Covers quad through quint. x is the progress, f is the progress minus one for the out curves,
// and u is the time in half-durations for the in-out curves, whose first half is u < 1. For
// InOutQuad with t = 3 and d = 4, u = 1.5, so 0.5 · (0.5 - 2) - 1 = -1.75 and the value is b +
// 0.875 c.
double EaseQuadratic(int ease, double t, double b, double c, double d) {
  const double x = t / d;
  const double f = t / d - 1;
  const double u = t / (d / 2);
  switch (ease) {
    case kEaseInQuad:
      return b + c * (x * x);
    case kEaseOutQuad:
      return b - c * x * (x - 2);
    case kEaseInOutQuad:
      if (u < 1) return b + c / 2 * (u * u);
      return b - c / 2 * ((u - 1) * ((u - 1) - 2) - 1);
    case kEaseInCubic:
      return b + c * (x * x * x);
    case kEaseOutCubic:
      return b + c * (f * f * f + 1);
    case kEaseInOutCubic: {
      if (u < 1) return b + c / 2 * (u * u * u);
      const double v = u - 2;
      return b + c / 2 * (v * v * v + 2);
    }
    case kEaseInQuart:
      return b + c * (x * x * x * x);
    case kEaseOutQuart:
      return b - c * (f * f * f * f - 1);
    case kEaseInOutQuart: {
      if (u < 1) return b + c / 2 * (u * u * u * u);
      const double v = u - 2;
      return b - c / 2 * (v * v * v * v - 2);
    }
    case kEaseInQuint:
      return b + c * (x * x * x * x * x);
    case kEaseOutQuint:
      return b + c * (f * f * f * f * f + 1);
    case kEaseInOutQuint: {
      if (u < 1) return b + c / 2 * (u * u * u * u * u);
      const double v = u - 2;
      return b + c / 2 * (v * v * v * v * v + 2);
    }
  }
  return b + t * c / d;
}

double EaseExpoCircSine(int ease, double t, double b, double c, double d) {
  const double x = t / d;
  const double f = t / d - 1;
  const double u = t / (d / 2);
  switch (ease) {
    case kEaseInExpo:
      // The end checks matter because 2^(10 · (0 - 1)) is 1/1024, not zero; without them InExpo
      // would start at b + c / 1024 and OutExpo would end c / 1024 short of b + c.
      if (t == 0) return b;
      return b + c * std::pow(2.0, 10 * (t / d - 1));
    case kEaseOutExpo:
      if (t == d) return b + c;
      return b + c * (1 - std::pow(2.0, -10 * t / d));
    case kEaseInOutExpo:
      if (t == 0) return b;
      if (t == d) return b + c;
      if (u < 1) return b + c / 2 * std::pow(2.0, 10 * (u - 1));
      return b + c / 2 * (2 - std::pow(2.0, -10 * (u - 1)));
    case kEaseInCirc:
      return b - c * (std::sqrt(1 - x * x) - 1);
    case kEaseOutCirc:
      return b + c * std::sqrt(1 - f * f);
    case kEaseInOutCirc: {
      if (u < 1) return b - c / 2 * (std::sqrt(1 - u * u) - 1);
      const double v = u - 2;
      return b + c / 2 * (std::sqrt(1 - v * v) + 1);
    }
    case kEaseInSine:
      return b + c - c * std::cos(t / d * kHalfPi);
    case kEaseOutSine:
      return b + c * std::sin(t / d * kHalfPi);
    case kEaseInOutSine:
      return b - c / 2 * (std::cos(kPi * t / d) - 1);
  }
  return b + t * c / d;
}

double EaseBack(int ease, double t, double b, double c, double d, double param1) {
  const double s = BackOvershoot(param1);
  const double x = t / d;
  const double f = t / d - 1;
  switch (ease) {
    case kEaseInBack:
      return b + c * (x * x) * ((s + 1) * t / d - s);
    case kEaseOutBack:
      return b + c * ((f * f) * ((s + 1) * f + s) + 1);
    case kEaseInOutBack: {
      // With the default overshoot this is 1.70158 · 1.525, about 2.595.
      const double s2 = s * kBackInOutFactor;
      const double u = t / (d / 2);
      if (u < 1) return b + c / 2 * (u * u) * ((s2 + 1) * u - s2);
      const double v = u - 2;
      return b + c / 2 * ((v * v) * ((s2 + 1) * v + s2) + 2);
    }
  }
  return b + t * c / d;
}

// In-out tests its ends with t and u == 2 and has a default period of 0.45 d, while in and out
// test t and t / d == 1 with 0.3 d, so d = 1000 gives 450 or 300. Both ends return before
// ElasticShape runs.
double EaseElastic(int ease, double t, double b, double c, double d, double param1, double param2) {
  if (ease == kEaseInOutElastic) {
    const double u = t / (d / 2);
    if (t == 0) return b;
    if (u == 2) return b + c;
    const double p = param2 == 0.0 ? d * kElasticInOutPeriod : param2;
    const SElastic e = ElasticShape(c, param1, p);
    const double g = u - 1;
    const double x = (d * g - e.sigma) * kTwoPi / p;
    if (u < 1) return b - 0.5 * e.a * std::pow(2.0, 10 * g) * std::sin(x);
    return b + c + 0.5 * e.a * std::pow(2.0, -10 * g) * std::sin(x);
  }
  if (t == 0) return b;
  if (t / d == 1) return b + c;
  const double p = param2 == 0.0 ? d * kElasticPeriod : param2;
  const SElastic e = ElasticShape(c, param1, p);
  if (ease == kEaseInElastic) {
    const double g = t / d - 1;
    return b - e.a * std::pow(2.0, 10 * g) * std::sin((d * g - e.sigma) * kTwoPi / p);
  }
  return b + c + e.a * std::pow(2.0, -10 * t / d) * std::sin((t - e.sigma) * kTwoPi / p);
}

// In mirrors out in both time and value. In-out runs each curve at double speed over half the
// change, and the halves meet at t = d / 2, where Bounce(0) is zero and both give b + c / 2.
double EaseBounce(int ease, double t, double b, double c, double d) {
  switch (ease) {
    case kEaseInBounce:
      return b + c - Bounce(d - t, c, d);
    case kEaseOutBounce:
      return b + Bounce(t, c, d);
    case kEaseInOutBounce:
      if (t < d / 2) return b + 0.5 * (c - Bounce(d - 2 * t, c, d));
      return b + 0.5 * Bounce(2 * t - d, c, d) + c / 2;
  }
  return b + t * c / d;
}

}  // namespace

// Each family's constants are tested as one contiguous range. Anything outside all five, including
// negative indices, gets the linear value.
double Ease(int ease, double t, double b, double c, double d, double param1, double param2) {
  if (ease >= kEaseInQuad && ease <= kEaseInOutQuint) return EaseQuadratic(ease, t, b, c, d);
  if (ease >= kEaseInExpo && ease <= kEaseInOutSine) return EaseExpoCircSine(ease, t, b, c, d);
  if (ease >= kEaseInBack && ease <= kEaseInOutBack) return EaseBack(ease, t, b, c, d, param1);
  if (ease >= kEaseInElastic && ease <= kEaseInOutElastic) {
    return EaseElastic(ease, t, b, c, d, param1, param2);
  }
  if (ease >= kEaseInBounce && ease <= kEaseInOutBounce) return EaseBounce(ease, t, b, c, d);
  return b + t * c / d;
}

// "none" is an alias for linear; every other name must match an entry exactly, and an unknown name
// gives -1.
int FindEasing(std::string_view name) {
  if (name == "none") return kEaseLinear;
  for (int i = 0; i < kEasingCount; ++i) {
    if (name == kNames[i]) return i;
  }
  return -1;
}

// An out-of-range index yields linear's name instead of failing.
const char* EasingName(int ease) {
  if (ease < 0 || ease >= kEasingCount) return kNames[kEaseLinear];
  return kNames[ease];
}

}  // namespace sorbeth
