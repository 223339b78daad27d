// Blits against the plain formulas, for every input that matters, on every
// kernel set this CPU runs (the portable one always).
#include "media/blend_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "media/surface.h"

using media::BlendPath;
using media::Surface;

namespace {

std::vector<BlendPath> paths() {
  std::vector<BlendPath> out;
  for (BlendPath p : {BlendPath::Portable, BlendPath::Avx2}) {
    if (media::blend_path_supported(p)) out.push_back(p);
  }
  return out;
}

std::string name(BlendPath p) { return p == BlendPath::Portable ? "portable" : "avx2"; }

// Restores the layer's own choice after a test forces one.
class BlendTest : public ::testing::Test {
 protected:
  void TearDown() override { media::use_blend_path(saved_); }
  BlendPath saved_ = media::blend_path();
};

std::uint32_t channel(std::uint32_t px, int shift) { return (px >> shift) & 0xFF; }

// Source over of non-premultiplied pixels, the exact rule: colour is
// (sc*sa*255 + dc*da*(255-sa) + oa/2) / oa cut down, with oa the output alpha
// times 255; alpha is oa / 255 rounded. A clear source leaves the destination,
// a solid one replaces it, a clear destination takes the source's colour.
bool over_is_exact(std::uint32_t s, std::uint32_t sa, std::uint32_t d, std::uint32_t got) {
  const std::uint32_t da = d >> 24;
  if (sa == 0) return got == d;
  if (sa == 255) return got == (s | 0xFF000000u);
  if (da == 0) return got == ((s & 0xFFFFFFu) | (sa << 24));
  const std::uint32_t ws = sa * 255, wd = da * (255 - sa), oa = ws + wd;
  if ((got >> 24) != (2 * oa + 255) / 510) return false;
  for (int shift = 0; shift <= 16; shift += 8) {
    // got is the quotient q exactly when q*oa <= n < (q+1)*oa.
    const std::uint32_t n = channel(s, shift) * ws + channel(d, shift) * wd + oa / 2;
    const std::uint32_t q = channel(got, shift);
    if (q * oa > n || n >= q * oa + oa) return false;
  }
  return true;
}

std::uint32_t div255(std::uint32_t x) { return (2 * x + 255) / 510; }

// Index of the first pixel whose source-over result is not exact, or -1. All
// source pixels have alpha `sa`, all destination pixels `da`; the loop has no
// early exit so that it vectorises.
int first_inexact_over(const std::uint32_t* src_rgb, std::uint32_t sa, const std::uint32_t* dst_rgb,
                       std::uint32_t da, const std::uint32_t* got, int n) {
  int wrong = 0;
  if (sa == 0 || sa == 255 || da == 0) {
    for (int k = 0; k < n; ++k) {
      wrong += !over_is_exact(src_rgb[k] | (sa << 24), sa, dst_rgb[k] | (da << 24), got[k]);
    }
  } else {
    const std::uint32_t ws = sa * 255, wd = da * (255 - sa), oa = ws + wd;
    const std::uint32_t alpha = (2 * oa + 255) / 510;
    // Four pixels at a time: q is right when q*oa <= num < (q+1)*oa.
    using U32x4 = std::uint32_t __attribute__((vector_size(16)));
    int k = 0;
    U32x4 ok = U32x4{} + 1;
    for (; k + 4 <= n; k += 4) {
      U32x4 s, d, g;
      std::memcpy(&s, &src_rgb[k], sizeof s);
      std::memcpy(&d, &dst_rgb[k], sizeof d);
      std::memcpy(&g, &got[k], sizeof g);
      ok &= (g >> 24) == alpha;
      for (int shift = 0; shift <= 16; shift += 8) {
        const U32x4 num = ((s >> shift) & 0xFF) * ws + ((d >> shift) & 0xFF) * wd + oa / 2;
        const U32x4 q = ((g >> shift) & 0xFF) * oa;
        ok &= (q <= num) & (num < q + oa);
      }
    }
    for (int c = 0; c < 4; ++c) wrong += ok[c] == 0;
    for (; k < n; ++k) {
      wrong += !over_is_exact(src_rgb[k] | (sa << 24), sa, dst_rgb[k] | (da << 24), got[k]);
    }
  }
  if (wrong == 0) return -1;
  for (int k = 0; k < n; ++k) {
    if (!over_is_exact(src_rgb[k] | (sa << 24), sa, dst_rgb[k] | (da << 24), got[k])) return k;
  }
  return -1;
}

// A picture `width` wide holding at least `count` pixels, row by row.
struct Grid {
  Grid(int count, int width) : w(width), h((count + width - 1) / width) {}
  int w, h;
  Surface make() const { return Surface::create(w, h); }
  int count() const { return w * h; }
  std::uint32_t& at(Surface& s, int k) const {
    return s.pixels()[static_cast<std::ptrdiff_t>(k / w) * s.pitch_pixels() + k % w];
  }
};

}  // namespace

// A kernel set and a row width: wide rows run the kernels' blocks, rows of 7
// their per-pixel tails (shared by every set, so tested once).
struct Layout {
  BlendPath path;
  int width;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << name(l.path) << ", rows of " << l.width; }

class OverExhaustiveTest : public BlendTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(OverExhaustiveTest, ExactForEveryAlphaAndChannelPair) {
  // Each pixel carries three (source, destination) channel pairs, so 21846
  // pixels hold all 65536 pairs. The source picture holds them once for every
  // source alpha, the destination likewise with one destination alpha, so one
  // blit covers a destination alpha.
  constexpr int kPixels = (65536 + 2) / 3;
  const auto [path, width] = GetParam();
  if (!media::use_blend_path(path)) GTEST_SKIP() << name(path) << " not supported here";
  const int block = (kPixels + width - 1) / width;  // rows per alpha
  const int area = block * width;                   // pixels per alpha, the last few repeated
  std::vector<std::uint32_t> src_rgb(area), dst_rgb(area), dst_block(area);
  for (int k = 0; k < area; ++k) {
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t pair = (3 * k + c) & 0xFFFF;
      src_rgb[k] |= (pair >> 8) << (8 * c);
      dst_rgb[k] |= (pair & 0xFF) << (8 * c);
    }
  }
  Surface src = Surface::create(width, 256 * block), dst = Surface::create(width, 256 * block);
  ASSERT_EQ(src.pitch_pixels(), width);  // blocks are contiguous
  ASSERT_EQ(dst.pitch_pixels(), width);
  for (std::uint32_t sa = 0; sa < 256; ++sa) {
    for (int k = 0; k < area; ++k) src.pixels()[sa * area + k] = src_rgb[k] | (sa << 24);
  }
  for (std::uint32_t da = 0; da < 256; ++da) {
    for (int k = 0; k < area; ++k) dst_block[k] = dst_rgb[k] | (da << 24);
    for (int a = 0; a < 256; ++a) {
      std::memcpy(dst.pixels() + a * area, dst_block.data(), area * sizeof(std::uint32_t));
    }
    dst.blit(src, 0, 0);
    for (std::uint32_t sa = 0; sa < 256; ++sa) {
      const std::uint32_t* got = dst.pixels() + sa * area;
      const int bad = first_inexact_over(src_rgb.data(), sa, dst_rgb.data(), da, got, area);
      ASSERT_EQ(bad, -1) << name(path) << " width " << width << " sa " << sa << " da " << da
                         << std::hex << ": src colour " << src_rgb[bad] << " dst colour "
                         << dst_rgb[bad] << " got " << got[bad];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, OverExhaustiveTest,
                         ::testing::Values(Layout{BlendPath::Portable, 21846},
                                           Layout{BlendPath::Avx2, 21846},
                                           Layout{BlendPath::Portable, 7}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return name(info.param.path) + (info.param.width == 7 ? "_tails" : "_blocks");
                         });

TEST_F(BlendTest, WholePictureAlphaScalesEverySourceAlpha) {
  // Every picture alpha times every pixel alpha, onto clear, translucent and
  // opaque destinations; a few colours each.
  const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0x80FF01, 0x12345A, 0xFE7F00, 0x01C0EE};
  constexpr int kColours = sizeof colours / sizeof colours[0];
  const int count = 256 * kColours * kColours;
  for (BlendPath path : paths()) {
    ASSERT_TRUE(media::use_blend_path(path));
    for (int width : {count, 7}) {
      const Grid grid(count, width);
      Surface src = grid.make(), dst = grid.make();
      for (int k = 0; k < grid.count(); ++k) {
        const int v = k % count;
        grid.at(src, k) = colours[v % kColours] | (std::uint32_t(v / (kColours * kColours)) << 24);
      }
      for (std::uint32_t da : {0u, 1u, 100u, 254u, 255u}) {
        for (int mod = 0; mod < 255; ++mod) {
          src.set_alpha(static_cast<std::uint8_t>(mod));
          for (int k = 0; k < grid.count(); ++k) {
            grid.at(dst, k) = colours[k % count / kColours % kColours] | (da << 24);
          }
          dst.blit(src, 0, 0);
          for (int k = 0; k < grid.count(); ++k) {
            const std::uint32_t s = grid.at(src, k), d = colours[k % count / kColours % kColours] | (da << 24);
            ASSERT_TRUE(over_is_exact(s, div255((s >> 24) * mod), d, grid.at(dst, k)))
                << name(path) << " width " << width << " mod " << mod << std::hex << " src " << s
                << " dst " << d << " got " << grid.at(dst, k);
          }
        }
      }
    }
  }
}

TEST_F(BlendTest, MultiplyIsExactForEveryChannelPair) {
  constexpr int kPixels = 65536 / 4;
  for (BlendPath path : paths()) {
    ASSERT_TRUE(media::use_blend_path(path));
    for (int width : {kPixels, 7}) {
      const Grid grid(kPixels, width);
      Surface src = grid.make(), dst = grid.make();
      for (int k = 0; k < grid.count(); ++k) {
        std::uint32_t s = 0, d = 0;
        for (int c = 0; c < 4; ++c) {
          const std::uint32_t pair = (4 * k + c) & 0xFFFF;
          s |= (pair >> 8) << (8 * c);
          d |= (pair & 0xFF) << (8 * c);
        }
        grid.at(src, k) = s;
        grid.at(dst, k) = d;
      }
      dst.blit(src, 0, 0, media::BlendMode::Multiply);
      for (int k = 0; k < grid.count(); ++k) {
        for (int c = 0; c < 4; ++c) {
          const std::uint32_t pair = (4 * k + c) & 0xFFFF;
          ASSERT_EQ(channel(grid.at(dst, k), 8 * c), div255((pair >> 8) * (pair & 0xFF)))
              << name(path) << " width " << width << " pair " << pair;
        }
      }
    }
  }
}

TEST(BlendPathTest, PortableIsAlwaysThereAndUnsupportedIsRefused) {
  const BlendPath saved = media::blend_path();
  EXPECT_TRUE(media::blend_path_supported(BlendPath::Portable));
  EXPECT_TRUE(media::use_blend_path(BlendPath::Portable));
  EXPECT_EQ(media::blend_path(), BlendPath::Portable);
  EXPECT_EQ(media::use_blend_path(BlendPath::Avx2), media::blend_path_supported(BlendPath::Avx2));
  media::use_blend_path(saved);
}
