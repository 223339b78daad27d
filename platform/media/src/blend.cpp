/*
 * Chooses the row kernels behind blits at run time: the AVX2 set when it is built in and the CPU
 * has it, otherwise the portable set. A function-local atomic holds the choice. The row functions
 * read it on each call, use_blend_path can replace it, and blend_path reports which set is active.
 * bgr_to_argb_row is a plain unpacker with no choice of kernel.
 */
#include "blend.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "media/blend_path.h"

namespace media {
namespace detail {
namespace {

constexpr BlendKernels kPortable{portable::over_row, portable::multiply_row};
#ifdef WOBBLIX_HAVE_AVX2_BLEND
constexpr BlendKernels kAvx2{avx2::over_row, avx2::multiply_row};
#endif

// Returns null when the path cannot run here; blend_path_supported and use_blend_path turn that
// into false.
const BlendKernels* kernels_for(BlendPath path) {
  switch (path) {
    case BlendPath::Portable:
      return &kPortable;
    case BlendPath::Avx2:
#ifdef WOBBLIX_HAVE_AVX2_BLEND
      __builtin_cpu_init();
      if (__builtin_cpu_supports("avx2")) return &kAvx2;
#endif
      return nullptr;
  }
  return nullptr;
}

// Chosen once from the CPU's features; atomic only so that a forced change
// cannot tear a concurrent blit's read.
std::atomic<const BlendKernels*>& active() {
  // Initialised once, on first use, under the language's thread-safe rules for local statics.
  static std::atomic<const BlendKernels*> kernels{
      kernels_for(BlendPath::Avx2) ? kernels_for(BlendPath::Avx2) : &kPortable};
  return kernels;
}

}  // namespace

void over_row(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod) {
  active().load(std::memory_order_relaxed)->over_row(src, dst, width, mod);
}

void multiply_row(const std::uint32_t* src, std::uint32_t* dst, int width) {
  active().load(std::memory_order_relaxed)->multiply_row(src, dst, width);
}

void bgr_to_argb_row(const std::uint8_t* src, std::uint32_t* dst, int width) {
  // Four pixels from three little-endian words: B G R B | G R B G | R B G R.
  static_assert(std::endian::native == std::endian::little);
  int i = 0;
  for (; i + 4 <= width; i += 4, src += 12) {
    std::uint32_t a, b, c;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + 4, 4);
    std::memcpy(&c, src + 8, 4);
    // Word a holds bytes B0 G0 R0 B1, so its low three bytes are pixel 0. For pixel 1, a>>24 gives
    // B1 and b<<8 adds G1 R1. For pixel 2, b>>16 gives B2 G2 and c<<16 adds R2. For pixel 3, c>>8
    // leaves B3 G3 R3. The alpha mask overwrites any stray top byte.
    dst[i] = 0xFF000000u | a;
    dst[i + 1] = 0xFF000000u | (a >> 24) | (b << 8);
    dst[i + 2] = 0xFF000000u | (b >> 16) | (c << 16);
    dst[i + 3] = 0xFF000000u | (c >> 8);
  }
  for (; i < width; ++i, src += 3) {
    dst[i] = 0xFF000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
  }
}

}  // namespace detail

bool blend_path_supported(BlendPath path) { return detail::kernels_for(path) != nullptr; }

bool use_blend_path(BlendPath path) {
  const detail::BlendKernels* k = detail::kernels_for(path);
  if (!k) return false;
  detail::active().store(k, std::memory_order_relaxed);
  return true;
}

BlendPath blend_path() {
  // Any pointer other than the portable set counts as Avx2.
  return detail::active().load(std::memory_order_relaxed) == &detail::kPortable ? BlendPath::Portable
                                                                                : BlendPath::Avx2;
}

}  // namespace media
