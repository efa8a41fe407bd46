// SSE2 row kernels (every x86-64 processor has SSE2).
#include <cstring>

#include "graphics/BlendKernels.h"
#include "graphics/SimdVectors.h"

namespace sorbeth {
namespace {
#include "graphics/BlendSimd.inl"
}  // namespace

namespace detail {
const CBlendKernels kSse2BlendKernels = MakeBlendKernels<simd::CSse2>();
}  // namespace detail

}  // namespace sorbeth
