#pragma once
#include <span>
#include <vector>

#include "landmarker/pose_geometry.h"
#include "landmarker/ssd_anchors.h"

namespace landmarker {

// Turns the detector's raw rows (12 values per anchor: box x, y, w, h, then four
// keypoints x, y; in input pixels of `input_size`) and score logits into detections
// normalised to the detector input. Keeps scores >= `min_score`.
std::vector<Detection> decode_detections(std::span<const float> raw_boxes, std::span<const float> raw_scores,
                                         const std::vector<Anchor>& anchors, float min_score,
                                         float input_size = 224.0f);

}  // namespace landmarker
