// The blend rules as vector kernels, written once over a vector traits class V (SSE2 or AVX2) and
// included inside an unnamed namespace by BlendKernelsSse2.cpp and BlendKernelsAvx2.cpp, so that
// each instruction set gets its own copy.
//
// A register of 32-bit pixels B, G, R, A is split into two registers of 16-bit lanes: "RB" holds
// B and R (the even bytes), "GA" holds G and A (the odd bytes). Every rule is then evaluated on
// 16-bit lanes and the halves are joined again. The weights of the A lane are chosen so that the
// destination's alpha byte comes out unchanged.
//
// d + ((s - d) * w >> 8), with its arithmetic shift, is computed exactly as
// d + mulhi16((s - d) << 7, 2 * w): (s - d) << 7 and 2 * w fit signed 16-bit lanes, and the high
// half of the product is the floor of the quotient.

template <class V>
struct CSplit {
  typename V::T rb, ga;
};

template <class V>
inline CSplit<V> Split(typename V::T x) {
  return {V::And(x, V::Set32(0x00FF00FF)), V::Srli16By8(x)};
}

template <class V>
inline typename V::T Join(const CSplit<V>& x) {
  return V::Or(x.rb, V::Slli16By8(x.ga));
}

// Source alpha as weights: both lanes of RB, only the G lane of GA.
template <class V>
inline CSplit<V> AlphaWeights(typename V::T s) {
  const typename V::T a = V::Srli32By24(s);
  return {V::Or(a, V::Slli32By16(a)), a};
}

template <class V>
inline typename V::T Lerp(typename V::T d, typename V::T s, typename V::T w2) {
  return V::Add16(d, V::Mulhi16(V::Slli16By7(V::Sub16(s, d)), w2));
}

template <class V>
inline typename V::T MulShift(typename V::T a, typename V::T b) {
  return V::Srli16By8(V::Mullo16(a, b));
}

template <class V>
inline typename V::T Cap255(typename V::T x) {
  return V::Min16(x, V::Set16(255));
}

// Pixels whose alpha byte is 0: all ones in their 32 bits.
template <class V>
inline typename V::T ZeroAlpha(typename V::T s) {
  return V::CmpEq32(V::And(s, V::Set32(0xFF000000u)), V::Zero());
}

// Takes `keep` where `mask` is set, else `r`.
template <class V>
inline typename V::T Select(typename V::T mask, typename V::T keep, typename V::T r) {
  return V::Or(V::And(mask, keep), V::AndNot(mask, r));
}

template <int kOperation, bool kFull, class V>
inline typename V::T AlphaPixels(typename V::T s, typename V::T d, int o) {
  const CSplit<V> S = Split<V>(s), D = Split<V>(d), W = AlphaWeights<V>(s);
  const typename V::T ov = V::Set16(static_cast<int16_t>(o));
  if constexpr (kOperation == kBlendMultiply) {
    // d * m >> 8 with m = 255 - k. Where the destination must stay (the A lane, pixels of alpha
    // 0) m is one larger: d * 256 >> 8 and d * 257 >> 8 are d.
    const typename V::T zero = ZeroAlpha<V>(s);  // -1 in both lanes of alpha-0 pixels
    const typename V::T baseRb = V::Sub16(V::Set16(255), zero);
    const typename V::T baseGa = V::Sub16(V::Set32(0x010000FF), zero);
    auto lanes = [&](typename V::T sx, typename V::T dx, typename V::T w, typename V::T base) {
      const typename V::T inv = V::Sub16(V::Set16(255), sx);
      const typename V::T k = kFull ? MulShift<V>(inv, w) : MulShift<V>(MulShift<V>(inv, ov), w);
      return MulShift<V>(dx, V::Sub16(base, k));
    };
    return Join<V>({lanes(S.rb, D.rb, W.rb, baseRb), lanes(S.ga, D.ga, W.ga, baseGa)});
  }
  auto lanes = [&](typename V::T sx, typename V::T dx, typename V::T w) {
    if constexpr (kOperation == kBlendNormal) {
      const typename V::T w2 = V::Add16(w, w);
      if (kFull) return Lerp<V>(dx, sx, w2);
      // d + (((o * (s - d) >> 8) * a) >> 8): both steps as exact mulhi.
      const typename V::T t = V::Mulhi16(V::Slli16By7(V::Sub16(sx, dx)), V::Add16(ov, ov));
      return V::Add16(dx, V::Mulhi16(V::Slli16By7(t), w2));
    } else if constexpr (kOperation == kBlendAdd) {
      const typename V::T t = kFull ? MulShift<V>(sx, w) : MulShift<V>(MulShift<V>(sx, ov), w);
      return Cap255<V>(V::Add16(dx, t));
    } else {
      const typename V::T t = kFull ? MulShift<V>(sx, w) : MulShift<V>(MulShift<V>(sx, ov), w);
      return Cap255<V>(V::Sub16(V::Add16(dx, t), MulShift<V>(t, dx)));
    }
  };
  return Join<V>({lanes(S.rb, D.rb, W.rb), lanes(S.ga, D.ga, W.ga)});
}

template <int kOperation, bool kFull, class V>
void AlphaRowSimd(uint8_t* dst, const uint8_t* src, int count, int o, uint32_t key) {
  int i = 0;
  for (; i + V::kPixels <= count; i += V::kPixels) {
    const typename V::T s = V::Load(src + i * 4);
    if (V::AllOnes(ZeroAlpha<V>(s))) continue;  // fully transparent block
    const typename V::T d = V::Load(dst + i * 4);
    if constexpr (kOperation == kBlendNormal && kFull) {
      // Opaque block: d + ((s - d) * 255 >> 8) is s - (s > d) in every colour byte.
      const typename V::T alpha = V::Set32(0xFF000000u);
      if (V::AllOnes(V::CmpEq32(V::And(s, alpha), alpha))) {
        const typename V::T notGreater = V::CmpEq8(V::Subs8(s, d), V::Zero());
        const typename V::T r = V::Sub8(s, V::Add8(notGreater, V::Set8(1)));
        V::Store(dst + i * 4, Select<V>(alpha, d, r));
        continue;
      }
    }
    V::Store(dst + i * 4, AlphaPixels<kOperation, kFull, V>(s, d, o));
  }
  if (i < count) {
    detail::kScalarBlendKernels.alpha[kOperation][kFull ? 0 : 1](dst + i * 4, src + i * 4,
                                                                 count - i, o, key);
  }
}

template <int kOperation, bool kFull, class V>
inline typename V::T OpaquePixels(typename V::T s, typename V::T d, int o) {
  const typename V::T colour = V::Set32(0x00FFFFFF);
  if constexpr (kOperation == kBlendAdd && kFull) {
    return V::Adds8(d, V::And(s, colour));
  }
  // The source's A lane reads 0, so that the rules leave the destination's A lane as it is;
  // multiply reads it as 255 and adds 1 below (d * 256 >> 8 is d).
  const CSplit<V> S =
      Split<V>(kOperation == kBlendMultiply ? V::Or(s, V::Set32(0xFF000000u)) : V::And(s, colour));
  const CSplit<V> D = Split<V>(d);
  // Opacity as weights: every lane but A.
  const typename V::T oRb = V::Set16(static_cast<int16_t>(o));
  const typename V::T oGa = V::Set32(static_cast<uint32_t>(o));
  auto lanes = [&](typename V::T sx, typename V::T dx, typename V::T ow, typename V::T plusA) {
    if constexpr (kOperation == kBlendNormal) {
      return Lerp<V>(dx, sx, V::Add16(ow, ow));
    } else if constexpr (kOperation == kBlendAdd) {
      return Cap255<V>(V::Add16(dx, MulShift<V>(sx, ow)));
    } else if constexpr (kOperation == kBlendScreen) {
      const typename V::T t = kFull ? sx : MulShift<V>(sx, ow);
      return Cap255<V>(V::Sub16(V::Add16(dx, t), MulShift<V>(t, dx)));
    } else {
      if (kFull) return MulShift<V>(dx, V::Add16(sx, plusA));
      const typename V::T k = MulShift<V>(V::Sub16(V::Set16(255), sx), ow);
      return MulShift<V>(dx, V::Sub16(V::Add16(V::Set16(255), plusA), k));
    }
  };
  return Join<V>({lanes(S.rb, D.rb, oRb, V::Zero()), lanes(S.ga, D.ga, oGa, V::Set32(0x00010000))});
}

template <int kOperation, bool kFull, class V>
void OpaqueRowSimd(uint8_t* dst, const uint8_t* src, int count, int o, uint32_t key) {
  int i = 0;
  for (; i + V::kPixels <= count; i += V::kPixels) {
    const typename V::T s = V::Load(src + i * 4), d = V::Load(dst + i * 4);
    V::Store(dst + i * 4, OpaquePixels<kOperation, kFull, V>(s, d, o));
  }
  if (i < count) {
    detail::kScalarBlendKernels.opaque[kOperation][kFull ? 0 : 1](dst + i * 4, src + i * 4,
                                                                  count - i, o, key);
  }
}

template <bool kFull, class V>
void ColorKeyRowSimd(uint8_t* dst, const uint8_t* src, int count, int o, uint32_t key) {
  const typename V::T keyv = V::Set32(key), colour = V::Set32(0x00FFFFFF);
  const typename V::T alpha = V::Set32(0xFF000000u);
  int i = 0;
  for (; i + V::kPixels <= count; i += V::kPixels) {
    const typename V::T s = V::Load(src + i * 4), d = V::Load(dst + i * 4);
    const typename V::T keyed = V::CmpEq32(V::And(s, colour), keyv);
    if (V::AllOnes(keyed)) continue;
    const typename V::T r = kFull ? s : OpaquePixels<kBlendNormal, false, V>(s, d, o);
    V::Store(dst + i * 4, Select<V>(V::Or(keyed, alpha), d, r));
  }
  if (i < count) {
    detail::kScalarBlendKernels.colorKey[kFull ? 0 : 1](dst + i * 4, src + i * 4, count - i, o,
                                                        key);
  }
}

template <class V>
void OpaqueCopyRowSimd(uint8_t* dst, const uint8_t* src, int count, int, uint32_t) {
  CopyPixelBytes(dst, src, static_cast<size_t>(count) * 4);
}

template <class V>
constexpr CBlendKernels MakeBlendKernels() {
  return {
      {{AlphaRowSimd<kBlendNormal, true, V>, AlphaRowSimd<kBlendNormal, false, V>},
       {AlphaRowSimd<kBlendAdd, true, V>, AlphaRowSimd<kBlendAdd, false, V>},
       {AlphaRowSimd<kBlendMultiply, true, V>, AlphaRowSimd<kBlendMultiply, false, V>},
       {AlphaRowSimd<kBlendScreen, true, V>, AlphaRowSimd<kBlendScreen, false, V>}},
      {{OpaqueCopyRowSimd<V>, OpaqueRowSimd<kBlendNormal, false, V>},
       {OpaqueRowSimd<kBlendAdd, true, V>, OpaqueRowSimd<kBlendAdd, false, V>},
       {OpaqueRowSimd<kBlendMultiply, true, V>, OpaqueRowSimd<kBlendMultiply, false, V>},
       {OpaqueRowSimd<kBlendScreen, true, V>, OpaqueRowSimd<kBlendScreen, false, V>}},
      {ColorKeyRowSimd<true, V>, ColorKeyRowSimd<false, V>},
  };
}
