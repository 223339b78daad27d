/*
 * An RGBA colour of 8-bit channels, opaque unless an alpha is given, compared member by member.
 */
#pragma once
#include <cstdint>

namespace media {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color() = default;
  constexpr Color(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace media
