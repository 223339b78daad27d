// The per-frame cost of the tracker's own work: hit test and skeleton drawing.
#include <benchmark/benchmark.h>

#include "hittable_sprite.h"
#include "pose.h"

namespace {

// A 100x100 target centred at (cx, 300) that can always be hit, so each one reaches the distance
// test.
class Target : public HittableSprite {
 public:
  explicit Target(int cx) {
    rect = media::Rect(0, 0, 100, 100);
    rect.set_center(cx, 300);
  }
  bool can_be_hit() override { return true; }
};

// Lays the 33 landmarks on a diagonal: landmark i is at (0.3 + 0.01i, 0.1 + 0.025i), e.g. i = 32
// gives (0.62, 0.9). The metrics are then taken in 1280x720 pixels, and velocities against the
// previous positions.
void track(Pose& pose) {
  pose.landmarks.resize(33);
  for (std::size_t i = 0; i < 33; ++i) {
    pose.landmarks[i] = {0.3f + 0.01f * float(i), 0.1f + 0.025f * float(i), 0.f, 1.f, 1.f};
  }
  pose.body_part_metrics = Pose::compute_body_part_metrics(pose.landmarks, 1280, 720);
  Pose::calculate_velocities(*pose.body_part_metrics, pose.prev_body_part_positions);
}

// Sprites far from every body part: every distance test runs, nothing is hit.
void BM_CheckCollisions(benchmark::State& state) {
  Pose pose(nullptr);
  track(pose);
  sprite::LayeredGroup group;
  // Centres run from x = -1000 leftwards, far from every body part, whose landmarks all lie
  // between 0.3 and 0.62 of the width.
  for (int i = 0; i < state.range(0); ++i) group.add(std::make_shared<Target>(-1000 - i));
  for (auto _ : state) benchmark::DoNotOptimize(pose.check_collisions(group, 0));
  // Items are iterations times targets, so the rate reads per sprite tested.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckCollisions)->Arg(10)->Arg(100);

void BM_DrawLandmarks(benchmark::State& state) {
  Pose pose(nullptr);
  track(pose);
  cv::Mat image(720, 1280, CV_8UC3, cv::Scalar::all(0));
  for (auto _ : state) {
    pose.draw_landmarks(image);
    // Forces the drawing into `image` to count as used, so it is not dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawLandmarks);

void BM_MetricsAndVelocities(benchmark::State& state) {
  Pose pose(nullptr);
  track(pose);
  for (auto _ : state) {
    auto metrics = Pose::compute_body_part_metrics(pose.landmarks, 1280, 720);
    benchmark::DoNotOptimize(Pose::calculate_velocities(metrics, pose.prev_body_part_positions));
  }
}
BENCHMARK(BM_MetricsAndVelocities);

}  // namespace
