/*
 * Turns each camera frame into per-body-part circles, frame-to-frame movement and hits on sprites.
 * update calls process, which stamps each frame with a rising wall-clock time, then
 * compute_body_part_metrics and calculate_velocities, and keeps the results in public fields.
 * check_collisions reads those fields, so it sees the state left by the last update. Previous
 * positions survive frames without a pose, so the first velocity after a gap spans the whole gap.
 * After close, process returns an empty result.
 */
#include "pose.h"

#include <chrono>
#include <cmath>

#include "hittable_sprite.h"
#include "utils.h"

namespace {

// Cut toward zero; far-off values saturate at a billion pixels, so that the
// differences of two centres and a centre plus or minus twice a radius still
// fit an int.
int cut(double v) {
  // NaN maps to 0. Other values are clamped and then truncated: cut(-2.7) is -2 and cut(5e12) is
  // 1e9.
  if (std::isnan(v)) return 0;
  constexpr double bound = 1e9;
  return static_cast<int>(std::trunc(v < -bound ? -bound : (v > bound ? bound : v)));
}

std::int64_t system_clock_ms() {
  using namespace std::chrono;
  // duration_cast cuts toward zero.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Linear search by name over the small name/value vectors; returns end() when the name is absent.
template <typename Map>
auto find_part(Map& map, const std::string& name) {
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it->first == name) return it;
  }
  return map.end();
}

bool has_word(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

// The rule goes by the part's name: "hand", then "foot", then "knee".
BodyPartMetric metric_of(const std::string& name, const std::vector<landmarker::NormalizedLandmark>& landmarks,
                         const std::vector<int>& numbers, int width, int height) {
  // at() throws std::out_of_range if a result holds fewer landmarks than a part's numbers need.
  const auto& lm0 = landmarks.at(static_cast<std::size_t>(numbers.at(0)));
  const double w = width;
  const double h = height;
  const bool hand = has_word(name, "hand");
  // Knees, and any name with neither word, take the first landmark's pixel and a fixed radius of
  // 40.
  if (!hand && !has_word(name, "foot")) return {{cut(double(lm0.x) * w), cut(double(lm0.y) * h)}, 40};

  // A hand averages its three landmarks; a foot averages its two.
  const std::size_t count = hand ? 3 : 2;
  double sx = 0;
  double sy = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const auto& lm = landmarks.at(static_cast<std::size_t>(numbers.at(k)));
    sx += lm.x;
    sy += lm.y;
  }
  const int cx = cut(sx / double(count) * w);
  const int cy = cut(sy / double(count) * h);
  const int ax = cut(double(lm0.x) * w);
  const int ay = cut(double(lm0.y) * h);
  const double dx = double(cx) - ax;
  const double dy = double(cy) - ay;
  // The radius is the distance from the averaged centre to the anchor, plus 20. For example, at
  // 640 wide with hand x values 0.5, 0.6 and 0.7 and equal y, the centre is 384, the anchor is 320
  // and the radius is 84.
  return {{cx, cy}, cut(std::sqrt(dx * dx + dy * dy)) + 20};
}

}  // namespace

const std::vector<Pose::BodyPartLandmarks>& Pose::body_part_landmarks() {
  static const std::vector<BodyPartLandmarks> table = {
      {"left_hand", {15, 17, 19}}, {"right_hand", {16, 18, 20}}, {"left_foot", {27, 31}},
      {"right_foot", {28, 32}},    {"left_knee", {25}},          {"right_knee", {26}},
  };
  return table;
}

std::string Pose::model_path() { return get_asset_path("pose_landmarker_lite.task"); }

// VIDEO mode takes a timestamp with every frame, and wall_clock_ supplies it.
Pose::Pose() : wall_clock_(system_clock_ms) {
  landmarker::PoseLandmarkerOptions options;
  options.model_asset_path = model_path();
  options.running_mode = landmarker::RunningMode::VIDEO;
  landmarker_ = landmarker::PoseLandmarker::create_from_options(options);
}

Pose::Pose(std::unique_ptr<landmarker::PoseLandmarker> landmarker)
    : landmarker_(std::move(landmarker)), wall_clock_(system_clock_ms) {}

Pose::~Pose() { close(); }

landmarker::PoseLandmarkerResult Pose::process(const cv::Mat& image_rgb) {
  if (!landmarker_) return {};
  std::int64_t stamp = wall_clock_();
  // The landmarker needs rising stamps: two frames in one millisecond or a
  // clock set back would otherwise make it fail.
  if (last_stamp_ms_ && stamp <= *last_stamp_ms_) stamp = *last_stamp_ms_ + 1;
  last_stamp_ms_ = stamp;
  return landmarker_->detect_for_video(image_rgb, stamp);
}

bool Pose::update(const cv::Mat& image_rgb, int screen_width, int screen_height) {
  // Only the first detected pose is used.
  auto result = process(image_rgb);
  if (!result.pose_landmarks.empty()) {
    landmarks = std::move(result.pose_landmarks.front());
    body_part_metrics = compute_body_part_metrics(landmarks, screen_width, screen_height);
    body_part_velocities = calculate_velocities(*body_part_metrics, prev_body_part_positions);
    pose_found = true;
  } else {
    // landmarks is left alone here, so draw_landmarks keeps drawing the last pose found.
    body_part_metrics.reset();
    body_part_velocities.clear();
    pose_found = false;
  }
  return pose_found;
}

BodyPartMetrics Pose::compute_body_part_metrics(const std::vector<landmarker::NormalizedLandmark>& landmarks,
                                                int screen_width, int screen_height) {
  BodyPartMetrics metrics;
  for (const auto& part : body_part_landmarks()) {
    metrics.emplace_back(part.name, metric_of(part.name, landmarks, part.landmarks, screen_width, screen_height));
  }
  return metrics;
}

// For example, a previous position of (100, 50) and a centre now of (110, 45) give a velocity of
// (10, -5), and the stored position becomes (110, 45). A name seen for the first time gets (0, 0)
// and is appended.
BodyPartVelocities Pose::calculate_velocities(const BodyPartMetrics& metrics, BodyPartPositions& prev_positions) {
  BodyPartVelocities velocities;
  for (const auto& [name, metric] : metrics) {
    auto prev = find_part(prev_positions, name);
    if (prev != prev_positions.end()) {
      velocities.emplace_back(name, std::pair{metric.center.first - prev->second.first,
                                              metric.center.second - prev->second.second});
      prev->second = metric.center;
    } else {
      velocities.emplace_back(name, std::pair{0, 0});
      prev_positions.emplace_back(name, metric.center);
    }
  }
  return velocities;
}

int Pose::check_collisions(sprite::LayeredGroup& dwarfs, int score) {
  // Without a pose, the score is returned unchanged and nothing is hit.
  if (!body_part_metrics || body_part_metrics->empty()) return score;
  // Sprites a hit adds (explosions, dust) wait for the next call.
  const std::vector<sprite::SpritePtr> sprites = dwarfs.sprites();
  for (const auto& sp : sprites) {
    auto* target = dynamic_cast<HittableSprite*>(sp.get());
    if (target == nullptr || !target->can_be_hit()) continue;
    const auto [cx, cy] = target->rect.center();
    for (const auto& [name, metric] : *body_part_metrics) {
      const double dx = double(cx) - metric.center.first;
      const double dy = double(cy) - metric.center.second;
      const double d = std::sqrt(dx * dx + dy * dy);
      // A touch is a distance under the part's radius plus half the sprite's width. For example,
      // radius 40 and a sprite 60 wide touch below 70. A NaN distance fails the negated test and
      // counts as a miss.
      if (!(d < metric.radius + target->rect.width() / 2.0)) continue;
      std::pair<int, int> v{0, 0};
      if (auto it = find_part(body_part_velocities, name); it != body_part_velocities.end()) v = it->second;
      const double speed = std::sqrt(double(v.first) * v.first + double(v.second) * v.second);
      // A velocity of (30, 40) has speed 50, which at the 0.1 multiplier adds 5 points.
      score += cut(speed * score_multiplier);
      target->hit(v.first, v.second, &dwarfs);
      // Each sprite is hit at most once per call, by the first touching part in table order.
      break;
    }
  }
  return score;
}

void Pose::close() {
  // After the first call the landmarker is null, so later calls, including the one from the
  // destructor, return here.
  if (!landmarker_) return;
  try {
    landmarker_->close();
  } catch (...) {
    // Clean-up goes on whatever the landmarker says.
  }
  landmarker_.reset();
}
