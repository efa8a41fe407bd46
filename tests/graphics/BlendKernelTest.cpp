// The row kernels of every SIMD level against the blend rules written out straight from their
// definition, over a table of source, destination, alpha and opacity values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/BlendKernels.h"
#include "graphics/BlendRules.h"

namespace sorbeth {
namespace {

int Cap(int v) {
  return v > 255 ? 255 : v;
}

// One colour channel by the rules, o = 255 meaning full opacity.
int AlphaRule(int op, int d, int s, int a, int o) {
  if (o == 255) {
    switch (op) {
      case kBlendNormal:
        return d + (((s - d) * a) >> 8);
      case kBlendAdd:
        return Cap(d + s * a / 256);
      case kBlendScreen: {
        int t = s * a / 256;
        return Cap(d + t - t * d / 256);
      }
      default:
        return d * (255 - ((255 - s) * a >> 8)) >> 8;
    }
  }
  switch (op) {
    case kBlendNormal:
      return d + (((o * (s - d) >> 8) * a) >> 8);
    case kBlendAdd:
      return Cap(d + ((o * s >> 8) * a >> 8));
    case kBlendScreen: {
      int t = (o * s >> 8) * a >> 8;
      return Cap(d + t - (t * d >> 8));
    }
    default:
      return d * (255 - (((o * (255 - s) >> 8) * a) >> 8)) >> 8;
  }
}

int OpaqueRule(int op, int d, int s, int o) {
  if (o == 255) {
    switch (op) {
      case kBlendNormal:
        return s;
      case kBlendAdd:
        return Cap(d + s);
      case kBlendScreen:
        return Cap(d + s - s * d / 256);
      default:
        return d * s >> 8;
    }
  }
  switch (op) {
    case kBlendNormal:
      return d + (o * (s - d) >> 8);
    case kBlendAdd:
      return Cap(d + (o * s >> 8));
    case kBlendScreen: {
      int t = o * s >> 8;
      return Cap(d + t - (t * d >> 8));
    }
    default:
      return d * (255 - (o * (255 - s) >> 8)) >> 8;
  }
}

const int kChannelValues[] = {0,   1,   2,   3,   7,   15,  16,  31,  63,  64,  100, 127, 128, 129,
                              150, 191, 192, 200, 223, 239, 240, 250, 251, 252, 253, 254, 255};
const int kOpacities[] = {255, 254, 200, 129, 128, 64, 2, 1};

std::vector<SimdLevel> Levels() {
  std::vector<SimdLevel> levels{SimdLevel::kScalar};
  if (DetectSimdLevel() >= SimdLevel::kSse2) levels.push_back(SimdLevel::kSse2);
  if (DetectSimdLevel() >= SimdLevel::kAvx2) levels.push_back(SimdLevel::kAvx2);
  return levels;
}

// Rows of pixels covering every (s, d) pair of the table with every alpha 0..255; the channels of
// one pixel take different table entries so that B, G and R are checked independently. Row length
// is odd so that the kernels' remainder paths run too.
struct CCases {
  std::vector<uint8_t> src, dst;
  int count = 0;
};

CCases MakeCases() {
  CCases c;
  const int n = static_cast<int>(std::size(kChannelValues));
  for (int si = 0; si < n; ++si) {
    for (int di = 0; di < n; ++di) {
      for (int a = 0; a < 256; ++a) {
        for (int ch = 0; ch < 3; ++ch) {
          c.src.push_back(static_cast<uint8_t>(kChannelValues[(si + ch * 5) % n]));
          c.dst.push_back(static_cast<uint8_t>(kChannelValues[(di + ch * 11) % n]));
        }
        c.src.push_back(static_cast<uint8_t>(a));
        c.dst.push_back(static_cast<uint8_t>((si * 7 + di + a) & 0xFF));  // kept as it is
        ++c.count;
      }
    }
  }
  c.count -= 3;  // an odd count
  return c;
}

// Index of the first differing byte, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  auto m = std::mismatch(a.begin(), a.end(), b.begin());
  return m.first == a.end() ? -1 : static_cast<long>(m.first - a.begin());
}

std::string Describe(const char* kind, SimdLevel level, int op, int o, long byte, const CCases& c,
                     const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  const long i = byte / 4;
  return std::string(kind) + " level " + std::to_string(static_cast<int>(level)) + " op " +
         std::to_string(op) + " o " + std::to_string(o) + " pixel " + std::to_string(i) +
         " channel " + std::to_string(byte % 4) + ": s " + std::to_string(c.src[byte]) + " d " +
         std::to_string(c.dst[byte]) + " a " + std::to_string(c.src[i * 4 + 3]) + " got " +
         std::to_string(got[byte]) + " want " + std::to_string(want[byte]);
}

// Expected destination after blending every pixel of the cases with `rule(d, s, a)`; `copyFourth`
// when the fourth byte is copied, `skipZeroAlpha` when alpha-0 pixels stay untouched.
template <class Rule>
std::vector<uint8_t> Expected(const CCases& c, bool copyFourth, bool skipZeroAlpha, Rule rule) {
  std::vector<uint8_t> want = c.dst;
  for (int i = 0; i < c.count; ++i) {
    const uint8_t* s = &c.src[i * 4];
    uint8_t* d = &want[i * 4];
    if (skipZeroAlpha && s[3] == 0) continue;
    if (!rule.Draws(s)) continue;
    for (int ch = 0; ch < 3; ++ch) d[ch] = static_cast<uint8_t>(rule(d[ch], s[ch], s[3]));
    if (copyFourth) d[3] = s[3];
  }
  want.resize(c.dst.size());
  return want;
}

template <class F>
struct CRule {
  F f;
  bool (*draws)(const uint8_t*) = [](const uint8_t*) { return true; };
  int operator()(int d, int s, int a) const { return f(d, s, a); }
  bool Draws(const uint8_t* s) const { return draws(s); }
};
template <class F>
CRule<F> Rule(F f) {
  return CRule<F>{f};
}

TEST(BlendKernels, AlphaSourceRulesForEveryLevel) {
  const CCases c = MakeCases();
  for (int op = 0; op < kBlendOperationCount; ++op) {
    for (int o : kOpacities) {
      const auto want = Expected(
          c, false, true, Rule([&](int d, int s, int a) { return AlphaRule(op, d, s, a, o); }));
      for (SimdLevel level : Levels()) {
        std::vector<uint8_t> out = c.dst;
        GetBlendKernels(level).alpha[op][o < 255](out.data(), c.src.data(), c.count, o, 0);
        const long diff = FirstDifference(out, want);
        ASSERT_EQ(diff, -1) << Describe("alpha", level, op, o, diff, c, out, want);
      }
    }
  }
}

TEST(BlendKernels, OpaqueSourceRulesForEveryLevel) {
  const CCases c = MakeCases();
  for (int op = 0; op < kBlendOperationCount; ++op) {
    for (int o : kOpacities) {
      // Only the plain copy (normal, full opacity) writes the fourth byte.
      const bool copy = op == kBlendNormal && o == 255;
      const auto want = Expected(c, copy, false,
                                 Rule([&](int d, int s, int) { return OpaqueRule(op, d, s, o); }));
      for (SimdLevel level : Levels()) {
        std::vector<uint8_t> out = c.dst;
        GetBlendKernels(level).opaque[op][o < 255](out.data(), c.src.data(), c.count, o, 0);
        const long diff = FirstDifference(out, want);
        ASSERT_EQ(diff, -1) << Describe("opaque", level, op, o, diff, c, out, want);
      }
    }
  }
}

TEST(BlendKernels, ColorKeySkipsTheKeyAndCopiesOrBlendsTheRest) {
  CCases c = MakeCases();
  // Every third pixel carries the key colour 0x102030 (B 0x30, G 0x20, R 0x10).
  for (int i = 0; i < c.count; i += 3) {
    c.src[i * 4] = 0x30, c.src[i * 4 + 1] = 0x20, c.src[i * 4 + 2] = 0x10;
  }
  for (int o : kOpacities) {
    auto rule = Rule([&](int d, int s, int) { return OpaqueRule(kBlendNormal, d, s, o); });
    rule.draws = [](const uint8_t* s) { return !(s[0] == 0x30 && s[1] == 0x20 && s[2] == 0x10); };
    const auto want = Expected(c, false, false, rule);
    for (SimdLevel level : Levels()) {
      std::vector<uint8_t> out = c.dst;
      GetBlendKernels(level).colorKey[o < 255](out.data(), c.src.data(), c.count, o, 0x102030);
      const long diff = FirstDifference(out, want);
      ASSERT_EQ(diff, -1) << Describe("key", level, 0, o, diff, c, out, want);
    }
  }
}

// Facts that follow from the rules and that callers rely on.
TEST(BlendKernels, RuleFacts) {
  // Opaque alpha does not reproduce the source: s - (s > d).
  EXPECT_EQ(blend::AlphaNormal(10, 200, 255), 199);
  EXPECT_EQ(blend::AlphaNormal(200, 10, 255), 10);
  // Multiply by white loses one level; add and screen saturate.
  EXPECT_EQ(blend::OpaqueMultiply(255, 255), 254);
  EXPECT_EQ(blend::OpaqueAdd(200, 100), 255);
  EXPECT_EQ(blend::AlphaScreen(255, 255, 255), 255);
  // Multiply would darken at alpha 0, which is why alpha-0 pixels are skipped.
  EXPECT_EQ(blend::AlphaMultiply(100, 0, 0), 99);
}

}  // namespace
}  // namespace sorbeth
