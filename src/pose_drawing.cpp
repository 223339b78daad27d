// The skeleton overlay of Pose: landmarks and their connections on the camera picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "pose.h"

namespace {

// The 35 connections of the 33-landmark body model (an unordered set).
constexpr std::array<std::pair<int, int>, 35> POSE_CONNECTIONS = {{
    {0, 1},   {1, 2},   {2, 3},   {3, 7},   {0, 4},   {4, 5},   {5, 6},   {6, 8},   {9, 10},
    {11, 12}, {11, 13}, {13, 15}, {15, 17}, {15, 19}, {15, 21}, {17, 19}, {12, 14}, {14, 16},
    {16, 18}, {16, 20}, {16, 22}, {18, 20}, {11, 23}, {12, 24}, {23, 24}, {23, 25}, {24, 26},
    {25, 27}, {26, 28}, {27, 29}, {28, 30}, {29, 31}, {30, 32}, {27, 31}, {28, 32},
}};

const cv::Scalar LIGHT_GREY(224, 224, 224);
const cv::Scalar RED(0, 0, 255);
constexpr int LINE_THICKNESS = 2;
constexpr int DOT_RADIUS = 2;
// max(3, int(2.4)) gives 3, so the ring always lies outside the dot.
constexpr int RING_RADIUS = std::max(DOT_RADIUS + 1, static_cast<int>(DOT_RADIUS * 1.2));
constexpr double VISIBILITY_THRESHOLD = 0.5;

// A fraction inside [0, 1], allowing for rounding just above 1.
bool inside_unit(double v) {
  // NaN fails both comparisons and is rejected. 1 + 1e-9 still passes.
  return (v > 0 || v == 0) && (v < 1 || std::abs(v - 1) <= 1e-9 * std::max(1.0, std::abs(v)));
}

// floor, then a clamp, so that v == 1 maps to the last pixel; x = 0.5 on a 640-wide picture gives
// 320.
int to_pixel(double v, int size) { return std::min(static_cast<int>(std::floor(v * size)), size - 1); }

}  // namespace

void Pose::draw_landmarks(cv::Mat& image_bgr) const {
  if (landmarks.empty() || image_bgr.empty()) return;
  const int width = image_bgr.cols;
  const int height = image_bgr.rows;

  std::vector<std::optional<cv::Point>> pixels(landmarks.size());
  for (std::size_t i = 0; i < landmarks.size(); ++i) {
    const auto& lm = landmarks[i];
    // A landmark skipped here also drops every connection that touches it.
    if (lm.visibility < VISIBILITY_THRESHOLD) continue;
    if (!inside_unit(lm.x) || !inside_unit(lm.y)) continue;
    pixels[i] = cv::Point(to_pixel(lm.x, width), to_pixel(lm.y, height));
  }

  for (const auto& [a, b] : POSE_CONNECTIONS) {
    const auto ia = static_cast<std::size_t>(a);
    const auto ib = static_cast<std::size_t>(b);
    // The bounds test covers results with fewer landmarks than the connection table names.
    if (ia >= pixels.size() || ib >= pixels.size() || !pixels[ia] || !pixels[ib]) continue;
    cv::line(image_bgr, *pixels[ia], *pixels[ib], LIGHT_GREY, LINE_THICKNESS);
  }
  // Dots are drawn after all lines so they sit on top. The colours are in BGR order, so (0, 0,
  // 255) is red.
  for (const auto& p : pixels) {
    if (!p) continue;
    cv::circle(image_bgr, *p, RING_RADIUS, LIGHT_GREY, LINE_THICKNESS);
    cv::circle(image_bgr, *p, DOT_RADIUS, RED, LINE_THICKNESS);
  }
}
