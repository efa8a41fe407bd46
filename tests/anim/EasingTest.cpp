/*
 * Checks the engine's easing curves against closed-form references computed in long double, at the
 * quarter points of a rising range and a falling range. Further tests pin exact dyadic results and
 * show that the constants carry single-precision rounding. Others cover the overshoot, amplitude
 * and period arguments, indices outside the table falling back to linear, and name lookup by
 * exact, case-sensitive name.
 */
#include "anim/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sorbeth {
namespace {

using Real = long double;
// π in long double, so the reference's own rounding stays far below the test tolerance.
const Real kPi = std::acos(Real(-1));

// The curves in closed form over x = t / d, with exact constants, written independently of the
// engine's evaluation order. Elastic curves with the default amplitude use their cosine form.
Real BounceOut(Real x) {
  // Four parabolic pieces split at 1/2.75, 2/2.75 and 2.5/2.75; e.g. x = 0.25 falls in the first,
  // giving 7.5625 × 0.0625 = 0.47265625, the 47.265625 expected below for c = 100.
  if (x < 1 / 2.75L) return 7.5625L * x * x;
  if (x < 2 / 2.75L) return 7.5625L * (x - 1.5L / 2.75L) * (x - 1.5L / 2.75L) + 0.75L;
  if (x < 2.5L / 2.75L) return 7.5625L * (x - 2.25L / 2.75L) * (x - 2.25L / 2.75L) + 0.9375L;
  return 7.5625L * (x - 2.625L / 2.75L) * (x - 2.625L / 2.75L) + 0.984375L;
}

// The endpoints return exactly 0 and c. Here g = t/d - 1 runs from -1 to 0, so 2^(10g) grows from
// 1/1024 to 1. A zero or too-small amplitude uses amplitude c with the phase at a quarter period,
// where the sine form becomes this cosine.
Real ElasticIn(Real t, Real c, Real d, Real a, Real p) {
  if (t == 0) return 0;
  if (t == d) return c;
  const Real g = t / d - 1;
  if (a == 0 || a < std::fabs(c)) return c * std::pow(2.0L, 10 * g) * std::cos(2 * kPi * d * g / p);
  const Real sigma = p / (2 * kPi) * std::asin(c / a);
  return -a * std::pow(2.0L, 10 * g) * std::sin((d * g - sigma) * 2 * kPi / p);
}

// Mirror of ElasticIn: the envelope 2^(-10t/d) decays from 1, and the curve oscillates around c
// instead of 0.
Real ElasticOut(Real t, Real c, Real d, Real a, Real p) {
  if (t == 0) return 0;
  if (t == d) return c;
  if (a == 0 || a < std::fabs(c)) {
    return c - c * std::pow(2.0L, -10 * t / d) * std::cos(2 * kPi * t / p);
  }
  const Real sigma = p / (2 * kPi) * std::asin(c / a);
  return c + a * std::pow(2.0L, -10 * t / d) * std::sin((t - sigma) * 2 * kPi / p);
}

// Period 0.45d with g running from -1 to 1: the first half rises under 2^(10g) at half height, and
// the second half decays toward c mirrored around c/2.
Real ElasticInOut(Real t, Real c, Real d) {
  if (t == 0) return 0;
  if (t == d) return c;
  const Real p = d * 0.45L;
  const Real g = 2 * t / d - 1;
  const Real wave = std::cos(2 * kPi * d * g / p);
  if (g < 0) return 0.5L * c * std::pow(2.0L, 10 * g) * wave;
  return c - 0.5L * c * std::pow(2.0L, -10 * g) * wave;
}

// Change from the start value (b = 0) after t of d.
Real Reference(int ease, Real t, Real c, Real d) {
  // Every case works on x = t/d and y = 1 - x, so ease-out forms are written as c(1 - f(y)).
  const Real x = t / d;
  const Real y = 1 - x;
  // Default overshoot of the back curves; the in-out form scales it by 1.525.
  const Real s = 1.70158L;
  const Real s2 = s * 1.525L;
  switch (ease) {
    case kEaseInQuad:
      return c * x * x;
    case kEaseOutQuad:
      return c * (1 - y * y);
    case kEaseInOutQuad:
      // E.g. x = 0.75 gives y = 0.25 and 1 - 2 × 0.0625 = 0.875, so 87.5 for c = 100, as tested
      // below.
      return x < 0.5L ? c * 2 * x * x : c * (1 - 2 * y * y);
    case kEaseInCubic:
      return c * x * x * x;
    case kEaseOutCubic:
      return c * (1 - y * y * y);
    case kEaseInOutCubic:
      return x < 0.5L ? c * 4 * x * x * x : c * (1 - 4 * y * y * y);
    case kEaseInQuart:
      return c * std::pow(x, 4);
    case kEaseOutQuart:
      return c * (1 - std::pow(y, 4));
    case kEaseInOutQuart:
      return x < 0.5L ? c * 8 * std::pow(x, 4) : c * (1 - 8 * std::pow(y, 4));
    case kEaseInQuint:
      return c * std::pow(x, 5);
    case kEaseOutQuint:
      return c * (1 - std::pow(y, 5));
    case kEaseInOutQuint:
      return x < 0.5L ? c * 16 * std::pow(x, 5) : c * (1 - 16 * std::pow(y, 5));
    case kEaseInExpo:
      return t == 0 ? 0 : c * std::pow(2.0L, 10 * (x - 1));
    case kEaseOutExpo:
      return t == d ? c : c * (1 - std::pow(2.0L, -10 * x));
    case kEaseInOutExpo:
      if (t == 0) return 0;
      if (t == d) return c;
      if (x < 0.5L) return c / 2 * std::pow(2.0L, 20 * x - 10);
      return c / 2 * (2 - std::pow(2.0L, -(20 * x - 10)));
    case kEaseInCirc:
      return c * (1 - std::sqrt(1 - x * x));
    case kEaseOutCirc:
      return c * std::sqrt(1 - y * y);
    case kEaseInOutCirc:
      if (x < 0.5L) return c / 2 * (1 - std::sqrt(1 - 4 * x * x));
      return c / 2 * (1 + std::sqrt(1 - 4 * y * y));
    case kEaseInSine:
      return c * (1 - std::cos(x * kPi / 2));
    case kEaseOutSine:
      return c * std::sin(x * kPi / 2);
    case kEaseInOutSine:
      return c / 2 * (1 - std::cos(kPi * x));
    case kEaseInBack:
      return c * x * x * ((s + 1) * x - s);
    case kEaseOutBack:
      return c * (1 - y * y * ((s + 1) * y - s));
    case kEaseInOutBack:
      if (x < 0.5L) return c / 2 * 4 * x * x * ((s2 + 1) * 2 * x - s2);
      return c - c / 2 * 4 * y * y * ((s2 + 1) * 2 * y - s2);
    case kEaseInElastic:
      return ElasticIn(t, c, d, 0, d * 0.3L);
    case kEaseOutElastic:
      return ElasticOut(t, c, d, 0, d * 0.3L);
    case kEaseInOutElastic:
      return ElasticInOut(t, c, d);
    case kEaseInBounce:
      return c - c * BounceOut(y);
    case kEaseOutBounce:
      return c * BounceOut(x);
    case kEaseInOutBounce:
      if (x < 0.5L) return c / 2 * (1 - BounceOut(1 - 2 * x));
      return c / 2 * BounceOut(2 * x - 1) + c / 2;
  }
  // Linear has no case and lands here, as does any index without one, such as -1 or 31.
  return c * x;
}

// Every curve at 0, d/4, d/2, 3d/4 and d, rising and falling. The tolerance covers the engine's
// single-precision constants; a wrong term or branch is off by far more.
TEST(Easing, EveryCurveFollowsItsFormula) {
  struct SRange {
    double b, c, d;
  };
  // The second range falls (negative c), starts away from 0 and uses another duration, which
  // catches terms that ignore b or d.
  for (const SRange range : {SRange{10, 100, 1000}, SRange{300, -200, 600}}) {
    for (int ease = 0; ease < kEasingCount; ++ease) {
      for (int quarter = 0; quarter <= 4; ++quarter) {
        // E.g. d = 600 gives t = 0, 150, 300, 450 and 600.
        const double t = range.d * quarter / 4;
        const double expected = range.b + static_cast<double>(Reference(ease, t, range.c, range.d));
        EXPECT_NEAR(Ease(ease, t, range.b, range.c, range.d), expected, 2e-4)
            << EasingName(ease) << " at t=" << t << " b=" << range.b << " c=" << range.c;
      }
    }
  }
}

TEST(Easing, ExactValuesWhereTheArithmeticIsExact) {
  // These inputs produce dyadic results, so equality must hold exactly; e.g. easeinout_cubic at x
  // = 0.25 is 4 × 0.015625 × 100 = 6.25.
  EXPECT_EQ(Ease(kEaseLinear, 250, 0, 100, 1000), 25.0);
  EXPECT_EQ(Ease(kEaseInQuad, 500, 0, 100, 1000), 25.0);
  EXPECT_EQ(Ease(kEaseInOutQuad, 750, 0, 100, 1000), 87.5);
  EXPECT_EQ(Ease(kEaseInCubic, 500, 0, 100, 1000), 12.5);
  EXPECT_EQ(Ease(kEaseInOutCubic, 250, 0, 100, 1000), 6.25);
  EXPECT_EQ(Ease(kEaseOutBounce, 250, 0, 100, 1000), 47.265625);
  // The end points of the expo and elastic curves must return b and b + c exactly, with no
  // rounding residue.
  EXPECT_EQ(Ease(kEaseInExpo, 0, 7, 100, 1000), 7.0);
  EXPECT_EQ(Ease(kEaseOutExpo, 1000, 7, 100, 1000), 107.0);
  EXPECT_EQ(Ease(kEaseInElastic, 1000, 7, 100, 1000), 107.0);
}

// The curve constants are single-precision values; using the exact decimal or the exact
// irrational constant gives a measurably different double.
TEST(Easing, ConstantsAreSinglePrecisionValues) {
  struct SCase {
    int ease;
    double t;
    double withFloat;  // the value the formula gives with the float constant
    double withExact;  // the value with the exact constant
  };
  // Each float literal is widened to double, so it keeps its float rounding instead of the decimal
  // or irrational value.
  const double sF = 1.70158f;
  const double halfPiF = 1.5707964f;
  const double offsetF = 0.54545456f;
  // The default elastic period is d × 0.3 taken with 0.3 as a float, here for d = 1000.
  const double pF = 1000 * static_cast<double>(0.3f);
  const double twoPiF = 6.2831855f;
  const double exactPi = std::acos(-1.0);
  // InBack at x = 0.5 reduces to 25 × (0.5 - 0.5s) = 12.5(1 - s). The elastic pair compares the
  // sine form with the float constants against the cosine form with exact π.
  const SCase cases[] = {
      {kEaseInBack, 500, 12.5 * (1 - sF), 12.5 * (1 - 1.70158)},
      {kEaseInSine, 500, 100 - 100 * std::cos(0.5 * halfPiF), 100 - 100 * std::cos(exactPi / 4)},
      {kEaseOutBounce, 500, 100 * (7.5625 * (0.5 - offsetF) * (0.5 - offsetF) + 0.75),
       100 * (7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75)},
      {kEaseOutElastic, 100,
       100 + 100 * std::pow(2.0, -1.0) * std::sin((100 - pF / 4) * twoPiF / pF),
       100 - 100 * std::pow(2.0, -1.0) * std::cos(2 * exactPi * 100 / 300)},
  };
  for (const SCase& c : cases) {
    const double value = Ease(c.ease, c.t, 0, 100, 1000);
    // The engine must agree with the float-constant value to 1e-11 while differing from the
    // exact-constant value by more than 1e-9.
    EXPECT_NEAR(value, c.withFloat, 1e-11) << EasingName(c.ease);
    EXPECT_GT(std::fabs(value - c.withExact), 1e-9) << EasingName(c.ease);
  }
}

TEST(Easing, BackOvershootAndElasticParameters) {
  // A custom overshoot replaces 1.70158: with s = 0 easein_back is a cubic.
  EXPECT_NEAR(Ease(kEaseInBack, 500, 0, 100, 1000, 1e-300), 12.5, 1e-9);
  // The default overshoot passes beyond the end value before settling.
  EXPECT_GT(Ease(kEaseOutBack, 750, 0, 100, 1000), 100.0);
  // With the default overshoot, InBack at x = 0.25 gives 0.0625 × (2.70158 × 0.25 - 1.70158),
  // below 0, so the value dips under the start.
  EXPECT_LT(Ease(kEaseInBack, 250, 0, 100, 1000), 0.0);

  // Amplitude 0, or one below the change, becomes the change itself.
  for (double t : {100.0, 420.0, 880.0}) {
    // Amplitude 50 is below the change of 100, so it must give the identical result as amplitude
    // 0.
    EXPECT_EQ(Ease(kEaseInElastic, t, 0, 100, 1000, 0), Ease(kEaseInElastic, t, 0, 100, 1000, 50));
    EXPECT_NEAR(Ease(kEaseInElastic, t, 0, 100, 1000, 0),
                static_cast<double>(ElasticIn(t, 100, 1000, 0, 300)), 1e-4);
    // A larger amplitude swings wider, with its own phase; a period of 0 means d * 0.3.
    EXPECT_NEAR(Ease(kEaseOutElastic, t, 0, 100, 1000, 200, 250),
                static_cast<double>(ElasticOut(t, 100, 1000, 200, 250)), 1e-4);
    // Period 0 is checked against the reference with period 300, that is 1000 × 0.3.
    EXPECT_NEAR(Ease(kEaseInElastic, t, 0, 100, 1000, 200, 0),
                static_cast<double>(ElasticIn(t, 100, 1000, 200, 300)), 1e-4);
  }
}

TEST(Easing, IndexOutsideTheTableIsLinear) {
  // Each index outside the table gives 5 + 100 × 300/1000 = 35.
  for (int ease : {-1, 31, 1000}) EXPECT_EQ(Ease(ease, 300, 5, 100, 1000), 35.0);
}

TEST(Easing, NamesLookUpTheirCurve) {
  // Every name must map back to its own index; lookup is exact and case-sensitive, and "none" is
  // an alias of index 0.
  for (int ease = 0; ease < kEasingCount; ++ease) EXPECT_EQ(FindEasing(EasingName(ease)), ease);
  EXPECT_EQ(FindEasing("easeinout_bounce"), 30);
  EXPECT_EQ(FindEasing("easein_quad"), 1);
  EXPECT_EQ(FindEasing("none"), 0);
  EXPECT_EQ(FindEasing("EASEIN_QUAD"), -1);
  EXPECT_EQ(FindEasing(""), -1);
  // Index 31 lies outside the table, yet its name is that of linear.
  EXPECT_STREQ(EasingName(31), "linear");
}

}  // namespace
}  // namespace sorbeth
