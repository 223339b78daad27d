// Per-frame cost of the pose landmarker on a 1280x720 camera-sized picture, one thread:
// a tracked frame (landmark model only) and a detection frame (detector + landmark model).
// Run with the model bundle in the build's assets folder; medians over repetitions.
// x_limit: each figure as a multiple of its FLOPs at the core's FMA peak.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "fma_peak.h"
#include "landmarker/bundle_pose_stages.h"
#include "landmarker/image_to_tensor.h"
#include "landmarker/model.h"
#include "landmarker/pipeline_landmarker.h"
#include "landmarker/pose_detector.h"
#include "landmarker/pose_landmark_model.h"

using namespace landmarker;

namespace {

std::string bundle_path() {
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  return (exe.parent_path() / "assets" / "pose_landmarker_lite.task").string();
}

// The full-body test picture, scaled up and centred in a 1280x720 frame.
cv::Mat camera_frame() {
  const cv::Mat bgr = cv::imread(std::string(WOBBLIX_TEST_DATA_DIR) + "/pose/images/opencv_basketball1.png");
  if (bgr.empty()) return {};
  cv::Mat rgb, scaled;
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  cv::resize(rgb, scaled, {960, 720}, 0, 0, cv::INTER_LINEAR);
  cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(90, 90, 90));
  scaled.copyTo(frame(cv::Rect(160, 0, 960, 720)));
  return frame;
}

// A bilinear crop: four multiply-adds per value, one more for the value range.
double crop_flops(int size) { return 2.0 * 5.0 * size * size * 3; }

// FLOPs of one frame, the models' multiply-adds counted from their graphs as the
// pipeline loads them.
struct FrameFlops {
  double tracked = 0.0;    // landmark model + its crop
  double detection = 0.0;  // detector + its crop, then a tracked frame
};

const FrameFlops& frame_flops(const std::string& bundle) {
  static const FrameFlops f = [&] {
    const auto detector = Model::load(read_bundle_member(bundle, BundlePoseStages::kDetectorMember), "detector",
                                      PoseDetector::output_names());
    const auto landmarks = Model::load(read_bundle_member(bundle, BundlePoseStages::kLandmarksMember), "landmarks",
                                       PoseLandmarkModel::output_names());
    FrameFlops r;
    r.tracked = 2.0 * static_cast<double>(landmarks->multiply_adds()) + crop_flops(PoseLandmarkModel::kInputSize);
    r.detection = 2.0 * static_cast<double>(detector->multiply_adds()) + crop_flops(PoseDetector::kInputSize) + r.tracked;
    return r;
  }();
  return f;
}

// Counts detector runs, so a benchmark can show that it really tracked.
class CountingStages : public PoseStages {
 public:
  explicit CountingStages(const PoseLandmarkerOptions& o) : inner_(o) {}
  std::optional<NormRect> detect(const cv::Mat& rgb) override {
    ++detector_runs;
    return inner_.detect(rgb);
  }
  std::optional<TrackedPose> landmarks(const cv::Mat& rgb, const NormRect& roi) override {
    return inner_.landmarks(rgb, roi);
  }
  long detector_runs = 0;

 private:
  BundlePoseStages inner_;
};

struct Setup {
  cv::Mat frame = camera_frame();
  PoseLandmarkerOptions options;
  bool ready(benchmark::State& state) {
    options.model_asset_path = bundle_path();
    if (frame.empty() || !std::filesystem::exists(options.model_asset_path)) {
      state.SkipWithError("needs tests/data/pose and the model bundle in the build's assets folder");
      return false;
    }
    return true;
  }
};

void BM_TrackedFrame(benchmark::State& state) {
  Setup s;
  if (!s.ready(state)) return;
  auto owned = std::make_unique<CountingStages>(s.options);
  CountingStages* stages = owned.get();
  PipelineLandmarker lm(std::move(owned), RunningMode::VIDEO);
  std::int64_t t = 0;
  lm.detect_for_video(s.frame, t);  // the first frame detects; the timed ones track
  const long detections_before = stages->detector_runs;
  long poses = 0;
  for (auto _ : state) {
    poses += static_cast<long>(lm.detect_for_video(s.frame, t += 33).pose_landmarks.size());
  }
  state.counters["pose_rate"] = benchmark::Counter(static_cast<double>(poses), benchmark::Counter::kAvgIterations);
  state.counters["detector_rate"] = benchmark::Counter(static_cast<double>(stages->detector_runs - detections_before),
                                                       benchmark::Counter::kAvgIterations);
  bench::report_limit_ratio(state, frame_flops(s.options.model_asset_path).tracked);
}

void BM_DetectionFrame(benchmark::State& state) {
  Setup s;
  if (!s.ready(state)) return;
  PipelineLandmarker lm(std::make_unique<BundlePoseStages>(s.options), RunningMode::IMAGE);
  long poses = 0;
  for (auto _ : state) poses += static_cast<long>(lm.detect(s.frame).pose_landmarks.size());
  state.counters["pose_rate"] = benchmark::Counter(static_cast<double>(poses), benchmark::Counter::kAvgIterations);
  const FrameFlops& f = frame_flops(s.options.model_asset_path);
  bench::report_limit_ratio(state, f.detection);
  // The bar a detection frame is held to: a multiple of a tracked frame's limit.
  bench::report_limit_ratio(state, f.tracked, "x_tracked_limit");
}

void BM_DetectorOnly(benchmark::State& state) {
  Setup s;
  if (!s.ready(state)) return;
  BundlePoseStages stages(s.options);
  for (auto _ : state) benchmark::DoNotOptimize(stages.detect(s.frame));
  const FrameFlops& f = frame_flops(s.options.model_asset_path);
  bench::report_limit_ratio(state, f.detection - f.tracked);
}

// The landmark stage's crop alone, for a region inside the frame, one over its edge
// (the replicated border) and a rotated one. The second argument picks the path: 0 the
// fastest, 1 the portable sampler, 2 OpenCV's remap on our positions (what CPUs without
// AVX2 run), on one thread as in the game.
void BM_LandmarkCropOnly(benchmark::State& state) {
  const cv::Mat frame = camera_frame();
  if (frame.empty()) {
    state.SkipWithError("no test picture");
    return;
  }
  const PixelRoi cases[] = {{640.0f, 360.0f, 600.0f, 600.0f, 0.0f},
                            {1100.0f, 520.0f, 700.0f, 700.0f, 0.0f},
                            {640.0f, 360.0f, 500.0f, 500.0f, 0.6f}};
  const char* labels[] = {"inside", "over the edge", "rotated"};
  const CropPath paths[] = {CropPath::Fastest, CropPath::Portable, CropPath::Remap};
  const char* path_labels[] = {"", ", portable", ", OpenCV remap"};
  const auto which = static_cast<std::size_t>(state.range(0));
  const auto path = static_cast<std::size_t>(state.range(1));
  state.SetLabel(std::string(labels[which]) + path_labels[path]);
  const int threads_before = cv::getNumThreads();
  cv::setNumThreads(0);
  std::vector<float> tensor(256 * 256 * 3);
  for (auto _ : state) {
    roi_to_tensor(frame, cases[which], {256, 256}, cv::BORDER_REPLICATE, 0.0f, 1.0f, tensor, paths[path]);
    benchmark::DoNotOptimize(tensor.data());
  }
  cv::setNumThreads(threads_before);
  bench::report_limit_ratio(state, crop_flops(256));
}

}  // namespace

BENCHMARK(BM_TrackedFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DetectionFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DetectorOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LandmarkCropOnly)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
