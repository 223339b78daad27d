/*
 * Turns the model's flat output of five floats per landmark into normalized landmarks: the first
 * three are divided by input_size and the last two are squashed by a sigmoid.
 */
#include "landmarker/landmark_decoder.h"

#include <cmath>
#include <string>

namespace landmarker {

namespace {
float sigmoid(float v) { return 1.0f / (1.0f + std::exp(-v)); }
}  // namespace

std::vector<NormalizedLandmark> decode_landmarks(std::span<const float> raw, int count, float input_size) {
  // A negative count, or fewer than 5 × count values, throws; any extra values are ignored.
  if (count < 0 || raw.size() < static_cast<std::size_t>(count) * 5) {
    throw LandmarkerError("decode_landmarks: " + std::to_string(raw.size()) + " values for " +
                          std::to_string(count) + " landmarks");
  }
  std::vector<NormalizedLandmark> out(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < out.size(); ++k) {
    const float* r = raw.data() + 5 * k;
    out[k] = {r[0] / input_size, r[1] / input_size, r[2] / input_size, sigmoid(r[3]), sigmoid(r[4])};
  }
  return out;
}

}  // namespace landmarker
