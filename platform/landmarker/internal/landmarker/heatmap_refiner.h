#pragma once
#include <span>
#include <vector>

#include "landmarker/pose_landmarker.h"

namespace landmarker {

// Moves each crop-normalised landmark to the confidence-weighted centre of its heatmap
// channel around it, where that channel is confident enough. `heatmap` is height x
// width x landmarks.size() logits (HWC).
void refine_from_heatmap(std::vector<NormalizedLandmark>& landmarks, std::span<const float> heatmap, int height,
                         int width, int kernel_size = 7, float min_confidence = 0.5f);

}  // namespace landmarker
