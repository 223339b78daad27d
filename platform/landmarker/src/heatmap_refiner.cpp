/*
 * Refines each landmark to the confidence-weighted centroid of a heatmap window around it. The
 * heatmap is height x width with one interleaved channel per landmark. Each logit goes through a
 * sigmoid, and a landmark moves only if its window's highest confidence reaches min_confidence.
 */
#include "landmarker/heatmap_refiner.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace landmarker {

void refine_from_heatmap(std::vector<NormalizedLandmark>& landmarks, std::span<const float> heatmap, int height,
                         int width, int kernel_size, float min_confidence) {
  const auto channels = static_cast<int>(landmarks.size());
  if (heatmap.size() != static_cast<std::size_t>(height) * width * channels) {
    throw LandmarkerError("refine_from_heatmap: " + std::to_string(heatmap.size()) + " values for a " +
                          std::to_string(height) + "x" + std::to_string(width) + "x" + std::to_string(channels) +
                          " heatmap");
  }
  // The window is centred on the landmark's cell and clipped at the edges: kernel_size 5 gives
  // offset 2, so rows row-2 to row+2.
  const int offset = (kernel_size - 1) / 2;
  for (int k = 0; k < channels; ++k) {
    NormalizedLandmark& lm = landmarks[static_cast<std::size_t>(k)];
    const float fx = lm.x * width, fy = lm.y * height;
    // Truncation toward zero, as the model's own decoder does; NaN is skipped here too.
    if (!(fx > -1.0f && fx < width && fy > -1.0f && fy < height)) continue;
    const int col = static_cast<int>(fx), row = static_cast<int>(fy);

    float sum = 0, sum_col = 0, sum_row = 0, max_conf = 0;
    for (int r = std::max(0, row - offset); r < std::min(height, row + offset + 1); ++r) {
      for (int c = std::max(0, col - offset); c < std::min(width, col + offset + 1); ++c) {
        const float logit = heatmap[(static_cast<std::size_t>(r) * width + c) * channels + k];
        const float conf = 1.0f / (1.0f + std::exp(-logit));
        sum += conf;
        sum_col += c * conf;
        sum_row += r * conf;
        max_conf = std::max(max_conf, conf);
      }
    }
    if (max_conf >= min_confidence && sum > 0) {
      // The centroid is in cell indices: cells 3 and 4 weighted equally give 3.5, which is then
      // divided by width back to normalized coordinates.
      lm.x = sum_col / sum / width;
      lm.y = sum_row / sum / height;
    }
  }
}

}  // namespace landmarker
