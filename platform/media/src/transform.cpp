/*
 * Builds new 32-bit pictures from a source: nearest-pixel scaling, filtered scaling and rotation.
 * Every path reads the source through a 32-bit view and writes into a fresh Surface::create
 * picture, which starts fully transparent. Filtering works on premultiplied floats: pixels are
 * unpacked, weighted sums are formed, and pack divides the alpha back out. smoothscale runs
 * separable passes driven by per-axis tap lists, while rotate copies quarter turns exactly and
 * samples other angles bilinearly inside an enlarged bounding box.
 */
#include "media/transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "internal.h"

namespace media::transform {
namespace {

// Premultiplied floating-point pixel, so filtering does not drag the colour of
// transparent pixels into the visible ones.
struct Px {
  float b = 0, g = 0, r = 0, a = 0;
};

// Channels are scaled by alpha, so a fully transparent pixel contributes nothing whatever its
// colour.
Px unpack(std::uint32_t p) {
  const float a = static_cast<float>(p >> 24) / 255.0f;
  return {static_cast<float>(p & 0xFF) * a, static_cast<float>((p >> 8) & 0xFF) * a,
          static_cast<float>((p >> 16) & 0xFF) * a, a};
}

std::uint32_t to_byte(float v) {
  const float c = std::clamp(v, 0.0f, 255.0f);
  // Rounds to nearest after clamping, so a filter sum that drifts slightly outside 0..255 stays in
  // range.
  return static_cast<std::uint32_t>(c + 0.5f);
}

// Alpha below half a byte step packs to fully transparent black, which also avoids dividing by a
// near-zero alpha. Example: unpack(0x80FF0000) gives r = 255 * 128/255 = 128 and a = 0.502, which
// packs back to alpha 128 and red 128/0.502 = 255.
std::uint32_t pack(const Px& p) {
  if (p.a <= 0.5f / 255.0f) return 0;
  const std::uint32_t a = to_byte(p.a * 255.0f);
  return (a << 24) | (to_byte(p.r / p.a) << 16) | (to_byte(p.g / p.a) << 8) | to_byte(p.b / p.a);
}

void check_size(const char* call, int width, int height) {
  if (width < 0 || height < 0) {
    throw ValueError(std::string(call) + ": negative size " + std::to_string(width) + "x" +
                     std::to_string(height));
  }
}

// Contributions of source samples to each output sample along one axis:
// area averaging when shrinking, linear interpolation when growing.
struct Tap {
  int index;
  float weight;
};

// Shrinking 4 to 2 gives output 0 the taps {0, 0.5} and {1, 0.5}, so each output averages the
// source span it covers and the weights sum to 1. Growing 2 to 4 maps output centres back, clamped
// to the source: output 0 gets {0, 1} and output 1, at 0.25, gets {0, 0.75} and {1, 0.25}.
std::vector<std::vector<Tap>> taps(int src, int dst) {
  std::vector<std::vector<Tap>> out(static_cast<size_t>(dst));
  const double ratio = static_cast<double>(src) / dst;
  for (int i = 0; i < dst; ++i) {
    auto& t = out[static_cast<size_t>(i)];
    if (src > dst) {
      const double lo = i * ratio, hi = (i + 1) * ratio;
      for (int k = static_cast<int>(lo); k < src && k < hi; ++k) {
        const double w = std::min<double>(hi, k + 1) - std::max<double>(lo, k);
        if (w > 0) t.push_back({k, static_cast<float>(w / ratio)});
      }
    } else {
      const double pos = std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(src - 1));
      const int k = static_cast<int>(pos);
      const double f = pos - k;
      t.push_back({k, static_cast<float>(1.0 - f)});
      if (f > 0 && k + 1 < src) t.push_back({k + 1, static_cast<float>(f)});
    }
  }
  return out;
}

}  // namespace

Surface scale(const Surface& src, int width, int height) {
  check_size("transform::scale", width, height);
  Surface out = Surface::create(width, height);
  // A zero-sized request or source gives the blank created picture without reading the source.
  if (width == 0 || height == 0 || src.width() == 0 || src.height() == 0) return out;
  detail::Argb view(src);
  const auto* sp = static_cast<const std::uint32_t*>(view.get()->pixels);
  const int spitch = view.get()->pitch / 4, sw = src.width(), sh = src.height();
  std::uint32_t* dp = out.pixels();
  const int dpitch = out.pitch_pixels();
  std::vector<int> xs(static_cast<size_t>(width));
  // Nearest pixel by integer division: for sw 3 and width 6 the columns read are 0, 0, 1, 1, 2, 2.
  // Widening to long long keeps x * sw from overflowing int.
  for (int x = 0; x < width; ++x) xs[x] = static_cast<int>(static_cast<long long>(x) * sw / width);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = sp + static_cast<std::ptrdiff_t>(
                                        static_cast<long long>(y) * sh / height) * spitch;
    std::uint32_t* drow = dp + static_cast<std::ptrdiff_t>(y) * dpitch;
    for (int x = 0; x < width; ++x) drow[x] = row[xs[x]];
  }
  return out;
}

Surface smoothscale(const Surface& src, int width, int height) {
  check_size("transform::smoothscale", width, height);
  Surface out = Surface::create(width, height);
  const int sw = src.width(), sh = src.height();
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return out;
  detail::Argb view(src);
  const auto* sp = static_cast<const std::uint32_t*>(view.get()->pixels);
  const int spitch = view.get()->pitch / 4;

  // Horizontal pass into a premultiplied buffer, then the vertical pass.
  const auto tx = taps(sw, width), ty = taps(sh, height);
  // The intermediate buffer holds the output width at the source height, so the vertical pass
  // reads whole filtered rows.
  std::vector<Px> mid(static_cast<size_t>(width) * sh);
  std::vector<Px> row(static_cast<size_t>(sw));
  for (int y = 0; y < sh; ++y) {
    const std::uint32_t* s = sp + static_cast<std::ptrdiff_t>(y) * spitch;
    for (int x = 0; x < sw; ++x) row[x] = unpack(s[x]);
    Px* m = &mid[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      Px acc;
      for (const Tap& t : tx[x]) {
        const Px& p = row[t.index];
        acc.b += p.b * t.weight; acc.g += p.g * t.weight; acc.r += p.r * t.weight;
        acc.a += p.a * t.weight;
      }
      m[x] = acc;
    }
  }
  std::uint32_t* dp = out.pixels();
  const int dpitch = out.pitch_pixels();
  std::vector<Px> acc(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    // Each output row starts from zero and sums only the source rows its taps name.
    std::fill(acc.begin(), acc.end(), Px{});
    for (const Tap& t : ty[y]) {
      const Px* m = &mid[static_cast<size_t>(t.index) * width];
      for (int x = 0; x < width; ++x) {
        acc[x].b += m[x].b * t.weight; acc[x].g += m[x].g * t.weight;
        acc[x].r += m[x].r * t.weight; acc[x].a += m[x].a * t.weight;
      }
    }
    std::uint32_t* d = dp + static_cast<std::ptrdiff_t>(y) * dpitch;
    for (int x = 0; x < width; ++x) d[x] = pack(acc[x]);
  }
  return out;
}

Surface rotate(const Surface& src, double degrees) {
  const int sw = src.width(), sh = src.height();
  if (sw == 0 || sh == 0) return Surface::create(sw, sh);
  detail::Argb view(src);
  const auto* sp = static_cast<const std::uint32_t*>(view.get()->pixels);
  const int spitch = view.get()->pitch / 4;

  // fmod keeps the sign of `degrees`, so -90 becomes 270 after the wrap.
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360.0;
  // Quarter turns move pixels exactly.
  if (turn == 0.0 || turn == 90.0 || turn == 180.0 || turn == 270.0) {
    const int q = static_cast<int>(turn / 90.0);
    const int w = q % 2 ? sh : sw, h = q % 2 ? sw : sh;
    Surface out = Surface::create(w, h);
    std::uint32_t* dp = out.pixels();
    const int dpitch = out.pitch_pixels();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int sx = x, sy = y;
        // For a 3x2 source with q 1 the output is 2x3 and its pixel (0, 0) takes source pixel (2,
        // 0), the top-right corner.
        if (q == 1) { sx = sw - 1 - y; sy = x; }          // counter-clockwise on screen
        else if (q == 2) { sx = sw - 1 - x; sy = sh - 1 - y; }
        else if (q == 3) { sx = y; sy = sh - 1 - x; }
        dp[static_cast<std::ptrdiff_t>(y) * dpitch + x] = sp[static_cast<std::ptrdiff_t>(sy) * spitch + sx];
      }
    }
    return out;
  }

  const double a = turn * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  // The bounding box of the turned picture; the small epsilon stops rounding noise from adding a
  // column, e.g. a 10x10 picture at 45 degrees spans 14.14 and gets 15.
  const int w = static_cast<int>(std::ceil(std::fabs(sw * c) + std::fabs(sh * s) - 1e-6));
  const int h = static_cast<int>(std::ceil(std::fabs(sw * s) + std::fabs(sh * c) - 1e-6));
  Surface out = Surface::create(w, h);
  std::uint32_t* dp = out.pixels();
  const int dpitch = out.pitch_pixels();
  const double scx = sw / 2.0, scy = sh / 2.0, dcx = w / 2.0, dcy = h / 2.0;
  // Each source pixel feeds up to four output pixels: unpack it once.
  std::vector<Px> unpacked(static_cast<size_t>(sw) * sh);
  for (int y = 0; y < sh; ++y) {
    const std::uint32_t* s = sp + static_cast<std::ptrdiff_t>(y) * spitch;
    for (int x = 0; x < sw; ++x) unpacked[static_cast<size_t>(y) * sw + x] = unpack(s[x]);
  }
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < sw && y < sh; };
  auto sample = [&](int x, int y) -> Px {
    return inside(x, y) ? unpacked[static_cast<size_t>(y) * sw + x] : Px{};
  };
  auto alpha_at = [&](int x, int y) -> std::uint32_t {
    return inside(x, y) ? sp[static_cast<std::ptrdiff_t>(y) * spitch + x] >> 24 : 0;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Screen y grows downward, so a counter-clockwise turn maps the output
      // pixel back by x = x'cos - y'sin, y = x'sin + y'cos.
      const double ox = x + 0.5 - dcx, oy = y + 0.5 - dcy;
      const double fx = ox * c - oy * s + scx - 0.5, fy = ox * s + oy * c + scy - 0.5;
      // Beyond these bounds all four bilinear samples lie outside the source.
      if (fx <= -1.0 || fy <= -1.0 || fx >= sw || fy >= sh) continue;
      const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
      // Four clear samples give a clear pixel, which the new picture already holds.
      if ((alpha_at(x0, y0) | alpha_at(x0 + 1, y0) | alpha_at(x0, y0 + 1) |
           alpha_at(x0 + 1, y0 + 1)) == 0) {
        continue;
      }
      // Bilinear weights from the fractional position, mixed in premultiplied space so transparent
      // neighbours only lower alpha.
      const float ax = static_cast<float>(fx - x0), ay = static_cast<float>(fy - y0);
      const Px p00 = sample(x0, y0), p10 = sample(x0 + 1, y0), p01 = sample(x0, y0 + 1),
               p11 = sample(x0 + 1, y0 + 1);
      auto mix = [&](float Px::*m) {
        return (p00.*m * (1 - ax) + p10.*m * ax) * (1 - ay) + (p01.*m * (1 - ax) + p11.*m * ax) * ay;
      };
      dp[static_cast<std::ptrdiff_t>(y) * dpitch + x] =
          pack({mix(&Px::b), mix(&Px::g), mix(&Px::r), mix(&Px::a)});
    }
  }
  return out;
}

}  // namespace media::transform
