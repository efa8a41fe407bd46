// AVX2 row kernels, used when the processor has AVX2 (this file is compiled with -mavx2).
#include <cstring>

#include "graphics/BlendKernels.h"
#include "graphics/SimdVectors.h"

namespace sorbeth {
namespace {
#include "graphics/BlendSimd.inl"
}  // namespace

namespace detail {
const CBlendKernels kAvx2BlendKernels = MakeBlendKernels<simd::CAvx2>();
}  // namespace detail

}  // namespace sorbeth
