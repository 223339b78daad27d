/*
 * Builds a mask from a surface's alpha channel, counts its set pixels and finds the bounding box
 * of each 8-connected region of set pixels. bits_ holds one byte per pixel in row-major order
 * (index y * width + x), with 1 for set and 0 for clear.
 */
#include "media/mask.h"

#include <algorithm>
#include <numeric>

#include "internal.h"

namespace media {

Mask Mask::from_surface(const Surface& surface, std::uint8_t threshold) {
  Mask m;
  m.width_ = surface.width();
  m.height_ = surface.height();
  // The size is computed in size_t so a large surface does not overflow int. A surface with no
  // pixels returns before its pixels are read.
  m.bits_.assign(static_cast<size_t>(m.width_) * m.height_, 0);
  if (m.bits_.empty()) return m;
  detail::Argb view(surface);
  const auto* px = static_cast<const std::uint32_t*>(view.get()->pixels);
  // Rows may be padded, so the byte pitch is turned into a stride in 32-bit pixels.
  const int pitch = view.get()->pitch / 4;
  for (int y = 0; y < m.height_; ++y) {
    for (int x = 0; x < m.width_; ++x) {
      // The top byte of ARGB8888 is alpha, and the test is strict: threshold 127 sets alpha 128
      // and up, while threshold 255 sets nothing.
      const std::uint32_t alpha = px[static_cast<std::ptrdiff_t>(y) * pitch + x] >> 24;
      m.bits_[static_cast<size_t>(y) * m.width_ + x] = alpha > threshold;
    }
  }
  return m;
}

int Mask::count() const {
  return static_cast<int>(std::count(bits_.begin(), bits_.end(), std::uint8_t{1}));
}

std::vector<Rect> Mask::get_bounding_rects() const {
  // One flood fill per region, found in row order.
  std::vector<std::uint8_t> seen(bits_.size(), 0);
  std::vector<Rect> rects;
  std::vector<int> stack;
  // Scanning in index order returns the rectangles ordered by each region's first pixel in row
  // order.
  for (int start = 0; start < static_cast<int>(bits_.size()); ++start) {
    if (!bits_[start] || seen[start]) continue;
    int l = width_, t = height_, r = -1, b = -1;
    // Pixels are marked when pushed, not when popped, so none is pushed twice and the stack never
    // outgrows the mask.
    seen[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int x = i % width_, y = i / width_;
      l = std::min(l, x); r = std::max(r, x);
      t = std::min(t, y); b = std::max(b, y);
      // Diagonal neighbours count, so set pixels at (0,0) and (1,1) form a single 2x2 rectangle.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
          const int n = ny * width_ + nx;
          if (bits_[n] && !seen[n]) {
            seen[n] = 1;
            stack.push_back(n);
          }
        }
      }
    }
    rects.push_back({l, t, r - l + 1, b - t + 1});
  }
  return rects;
}

}  // namespace media
