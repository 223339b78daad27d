#pragma once
// Row kernels behind Surface::blit; internal to the layer.
#include <cstdint>

namespace media::detail {

// Source over for non-premultiplied ARGB pixels, one row of `width` pixels.
// `mod` is the source's whole-picture alpha (255: none).
void over_row(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod);

// Channel-wise product (alpha included), one row.
void multiply_row(const std::uint32_t* src, std::uint32_t* dst, int width);

// Packed B, G, R bytes to opaque ARGB, one row.
void bgr_to_argb_row(const std::uint8_t* src, std::uint32_t* dst, int width);

// One set of the blending kernels above; every set gives the same pixels.
struct BlendKernels {
  void (*over_row)(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod);
  void (*multiply_row)(const std::uint32_t* src, std::uint32_t* dst, int width);
};

namespace portable {
void over_row(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod);
// Pixel by pixel, for rows too short for blocks and for other kernels' tails.
void over_pixels(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod);
void multiply_row(const std::uint32_t* src, std::uint32_t* dst, int width);
void multiply_pixels(const std::uint32_t* src, std::uint32_t* dst, int width);
}  // namespace portable

#if defined(__x86_64__) || defined(__i386__)
#define WOBBLIX_HAVE_AVX2_BLEND 1
namespace avx2 {
// Only to be called where the CPU has AVX2.
void over_row(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod);
void multiply_row(const std::uint32_t* src, std::uint32_t* dst, int width);
}  // namespace avx2
#endif

}  // namespace media::detail
