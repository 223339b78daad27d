#pragma once
// Starts the media layer for each test and shuts it down after, so every test
// sees fresh state (queue, timers, window, mixer) and the real tick source.
#include <gtest/gtest.h>

#include <ostream>

#include "media/media.h"

namespace media {
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "Color(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "Rect(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
}  // namespace media

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override { media::init(); }
  void TearDown() override {
    media::time::use_real_ticks();
    media::quit();
  }
};

// Colours equal within `tol` per channel (blending rounds).
inline ::testing::AssertionResult ColorNear(media::Color got, media::Color want, int tol = 1) {
  auto off = [tol](int a, int b) { return a - b > tol || b - a > tol; };
  if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a)) {
    ::testing::Message m;
    m << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", " << int(got.a)
      << "), want (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ", "
      << int(want.a) << ") within " << tol;
    return ::testing::AssertionFailure() << m;
  }
  return ::testing::AssertionSuccess();
}
