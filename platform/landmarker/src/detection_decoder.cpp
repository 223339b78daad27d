/*
 * Turns a detector's raw rows, one per anchor, into Detection boxes and keypoints. Each score is a
 * logit passed through a sigmoid. Each offset is scaled by the input size and the anchor's size,
 * then shifted to the anchor's centre. Rows below the score or with broken sizes are dropped.
 */
#include "landmarker/detection_decoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "landmarker/pose_landmarker.h"

namespace landmarker {

namespace {
constexpr std::size_t kValuesPerBox = 12;
// Bounds the logit so that a huge or infinite raw score still yields a score of 0 or 1; NaN passes
// the clamp unchanged.
constexpr float kScoreClip = 100.0f;
}  // namespace

std::vector<Detection> decode_detections(std::span<const float> raw_boxes, std::span<const float> raw_scores,
                                         const std::vector<Anchor>& anchors, float min_score, float input_size) {
  if (raw_boxes.size() != anchors.size() * kValuesPerBox || raw_scores.size() != anchors.size()) {
    throw LandmarkerError("decode_detections: " + std::to_string(raw_boxes.size()) + " box values and " +
                          std::to_string(raw_scores.size()) + " scores for " + std::to_string(anchors.size()) +
                          " anchors");
  }
  std::vector<Detection> out;
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    const float logit = std::clamp(raw_scores[i], -kScoreClip, kScoreClip);
    const float score = 1.0f / (1.0f + std::exp(-logit));
    // A NaN score fails this comparison, so such rows are dropped too.
    if (!(score >= min_score)) continue;

    const Anchor& a = anchors[i];
    const float* r = raw_boxes.data() + i * kValuesPerBox;
    // Offsets are in input pixels: with input_size 256 and an anchor of width 0.1 at x 0.5, r[0] =
    // 25.6 gives xc = 0.5 + 0.1 * 0.1 = 0.51.
    const float xc = r[0] / input_size * a.width + a.x_center;
    const float yc = r[1] / input_size * a.height + a.y_center;
    const float w = r[2] / input_size * a.width;
    const float h = r[3] / input_size * a.height;
    // Negative or NaN sizes are broken boxes.
    if (!(w >= 0.0f) || !(h >= 0.0f)) continue;

    Detection d;
    d.xmin = xc - w / 2;
    d.ymin = yc - h / 2;
    d.width = w;
    d.height = h;
    d.score = score;
    for (std::size_t k = 0; k < d.keypoints.size(); ++k) {
      d.keypoints[k].x = r[4 + 2 * k] / input_size * a.width + a.x_center;
      d.keypoints[k].y = r[5 + 2 * k] / input_size * a.height + a.y_center;
    }
    out.push_back(d);
  }
  return out;
}

}  // namespace landmarker
