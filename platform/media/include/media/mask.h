#pragma once
#include <cstdint>
#include <vector>

#include "media/rect.h"
#include "media/surface.h"

namespace media {

// The set of a picture's pixels whose alpha exceeds a threshold.
class Mask {
 public:
  static Mask from_surface(const Surface& surface, std::uint8_t threshold = 127);
  int width() const { return width_; }
  int height() const { return height_; }
  bool get_at(int x, int y) const { return bits_[static_cast<size_t>(y) * width_ + x] != 0; }
  int count() const;
  // Bounding rectangles of the connected (8-neighbour) regions; empty when none is set.
  std::vector<Rect> get_bounding_rects() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> bits_;
};

}  // namespace media
