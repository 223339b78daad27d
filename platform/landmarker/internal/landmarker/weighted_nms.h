#pragma once
#include <vector>

#include "landmarker/pose_geometry.h"

namespace landmarker {

// Intersection over union of two relative boxes; 0 when they do not overlap.
float box_iou(const Detection& a, const Detection& b);

// Weighted non-max suppression: each output is the score-weighted mean (box and
// keypoints) of the detections whose IoU with the best remaining one is above
// `iou_threshold`, with that best one's score. Outputs come in descending score.
std::vector<Detection> weighted_nms(std::vector<Detection> detections, float iou_threshold);

}  // namespace landmarker
