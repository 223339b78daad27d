#pragma once
#include <span>
#include <vector>

#include "landmarker/pose_landmarker.h"

namespace landmarker {

// Reads `count` landmarks of 5 raw values (x, y, z in input pixels, visibility and
// presence logits) into crop-normalised landmarks with probabilities.
std::vector<NormalizedLandmark> decode_landmarks(std::span<const float> raw, int count, float input_size = 256.0f);

}  // namespace landmarker
