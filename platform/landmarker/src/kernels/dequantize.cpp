/*
 * Widens IEEE half-precision values to float by moving the sign, exponent and fraction into
 * single-precision bit positions, one element at a time.
 */
#include <bit>
#include <cstring>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

float half_to_float(std::uint16_t h) {
  const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
  const std::uint32_t exponent = (h >> 10) & 0x1fu;
  std::uint32_t fraction = h & 0x3ffu;
  std::uint32_t bits;
  if (exponent == 0x1f) {
    bits = sign | 0x7f800000u | (fraction << 13);  // infinity or NaN
  } else if (exponent != 0) {
    // Adding 112 rebiases the exponent from 15 to 127: 0x3C00 has exponent 15, becomes 127 << 23
    // and so gives 1.0f.
    bits = sign | ((exponent + 112) << 23) | (fraction << 13);
  } else if (fraction == 0) {
    bits = sign;
  } else {
    // Subnormal: shift the fraction up until its leading one becomes implicit.
    std::uint32_t e = 113;
    // Each shift lowers e by one; 0x0001 shifts ten times to e = 103, which gives 2^-24.
    while ((fraction & 0x400u) == 0) {
      fraction <<= 1;
      --e;
    }
    bits = sign | (e << 23) | ((fraction & 0x3ffu) << 13);
  }
  return std::bit_cast<float>(bits);
}

void dequantize_fp16(std::span<const std::uint16_t> in, std::span<float> out) {
  // out must hold at least in.size() floats.
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = half_to_float(in[i]);
}

}  // namespace landmarker::kernels
