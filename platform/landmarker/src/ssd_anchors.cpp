#include "landmarker/ssd_anchors.h"

#include <array>
#include <cstddef>

namespace landmarker {

std::vector<Anchor> pose_detector_anchors() {
  constexpr int input_size = 224;
  constexpr std::array<int, 5> strides{8, 16, 32, 32, 32};
  // One aspect ratio (1.0) plus the interpolated one: two anchors per layer and cell.
  constexpr int anchors_per_layer = 2;

  std::vector<Anchor> anchors;
  std::size_t layer = 0;
  while (layer < strides.size()) {
    // Layers sharing a stride share a grid; their anchors sit together per cell.
    std::size_t last = layer;
    while (last + 1 < strides.size() && strides[last + 1] == strides[layer]) ++last;
    const int per_cell = anchors_per_layer * static_cast<int>(last - layer + 1);
    const int grid = (input_size + strides[layer] - 1) / strides[layer];
    for (int y = 0; y < grid; ++y) {
      for (int x = 0; x < grid; ++x) {
        const Anchor a{(x + 0.5f) / grid, (y + 0.5f) / grid, 1.0f, 1.0f};
        for (int k = 0; k < per_cell; ++k) anchors.push_back(a);
      }
    }
    layer = last + 1;
  }
  return anchors;
}

}  // namespace landmarker
