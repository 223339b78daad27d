/*
 * Merges overlapping detections. Boxes are taken in descending score order. Each round gathers
 * every remaining box whose IoU with the best exceeds the threshold, and emits one detection whose
 * corners and keypoints are score-weighted means of that group. The loop then repeats on the boxes
 * left over.
 */
#include "landmarker/weighted_nms.h"

#include <algorithm>
#include <cstddef>

namespace landmarker {

float box_iou(const Detection& a, const Detection& b) {
  const float ix0 = std::max(a.xmin, b.xmin);
  const float iy0 = std::max(a.ymin, b.ymin);
  const float ix1 = std::min(a.xmin + a.width, b.xmin + b.width);
  const float iy1 = std::min(a.ymin + a.height, b.ymin + b.height);
  // Boxes that only touch along an edge pass this test but give zero intersection.
  if (ix1 < ix0 || iy1 < iy0) return 0.0f;
  const float inter = (ix1 - ix0) * (iy1 - iy0);
  const float uni = a.width * a.height + b.width * b.height - inter;
  return uni > 0.0f ? inter / uni : 0.0f;
}

std::vector<Detection> weighted_nms(std::vector<Detection> detections, float iou_threshold) {
  // The sort is stable, so among equal scores the earliest input box leads its group.
  std::stable_sort(detections.begin(), detections.end(),
                   [](const Detection& a, const Detection& b) { return a.score > b.score; });
  std::vector<Detection> out;
  std::vector<Detection> remaining = std::move(detections);
  while (!remaining.empty()) {
    const Detection top = remaining.front();
    std::vector<Detection> candidates;
    std::vector<Detection> rest;
    for (const Detection& d : remaining) (box_iou(top, d) > iou_threshold ? candidates : rest).push_back(d);
    // A zero-area best box matches nothing, not even itself: stop rather than spin.
    if (candidates.empty()) break;

    float total = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::array<Point2f, 4> kps{};
    for (const Detection& c : candidates) {
      total += c.score;
      x0 += c.xmin * c.score;
      y0 += c.ymin * c.score;
      x1 += (c.xmin + c.width) * c.score;
      y1 += (c.ymin + c.height) * c.score;
      for (std::size_t k = 0; k < kps.size(); ++k) {
        kps[k].x += c.keypoints[k].x * c.score;
        kps[k].y += c.keypoints[k].y * c.score;
      }
    }
    // Score and every other field come from the best box; only the geometry is averaged.
    Detection merged = top;
    // When all scores in the group are zero, the best box's geometry is kept unchanged.
    if (total > 0.0f) {
      merged.xmin = x0 / total;
      merged.ymin = y0 / total;
      // Width is the averaged right edge minus the averaged left. With scores 3 and 1 and xmin 0
      // and 4, xmin becomes (0*3+4*1)/4 = 1.
      merged.width = x1 / total - merged.xmin;
      merged.height = y1 / total - merged.ymin;
      for (std::size_t k = 0; k < kps.size(); ++k) merged.keypoints[k] = {kps[k].x / total, kps[k].y / total};
    }
    out.push_back(merged);
    remaining = std::move(rest);
  }
  return out;
}

}  // namespace landmarker
