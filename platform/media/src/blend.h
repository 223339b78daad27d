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

}  // namespace media::detail
