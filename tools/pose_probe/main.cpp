// pose_probe: runs the pose landmarker on a folder of pictures (IMAGE mode) or on a
// clip (VIDEO mode) and writes what it found, with timings, as JSON.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "frame_source.h"
#include "json_writer.h"
#include "landmarker/pose_landmarker.h"
#include "probe_args.h"

namespace {

using landmarker::PoseLandmarker;
using landmarker::PoseLandmarkerResult;
using pose_probe::JsonWriter;

// Frame rate used for timestamps when neither --fps nor the clip supplies one, as with a folder of
// pictures in VIDEO mode.
constexpr double kDefaultFolderFps = 30.0;

std::string default_model_path() {
  // Programs sit beside the build's assets folder.
  std::error_code ec;
  // On Linux /proc/self/exe links to the running program; if reading it fails, the assets folder
  // is looked for under the current directory instead.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = ec ? std::filesystem::current_path() : exe.parent_path();
  return (dir / "assets" / "pose_landmarker_lite.task").string();
}

// Wall time of one call in milliseconds, measured on the steady clock so clock adjustments cannot
// skew it.
template <typename F>
double time_ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Adds num_poses and poses as keys of the object the caller has open, and widens each landmark's
// float fields to double for the writer.
void write_poses(JsonWriter& json, const PoseLandmarkerResult& result) {
  json.key("num_poses").value(static_cast<int>(result.pose_landmarks.size()));
  json.key("poses").begin_array();
  for (const auto& pose : result.pose_landmarks) {
    json.begin_object().key("landmarks").begin_array();
    for (const auto& lm : pose) {
      json.begin_object()
          .key("x").value(static_cast<double>(lm.x))
          .key("y").value(static_cast<double>(lm.y))
          .key("z").value(static_cast<double>(lm.z))
          .key("visibility").value(static_cast<double>(lm.visibility))
          .key("presence").value(static_cast<double>(lm.presence))
          .end_object();
    }
    json.end_array().end_object();
  }
  json.end_array();
}

// Records the options actually used, with the model path already resolved, so one output file
// shows how it was produced.
void write_header(JsonWriter& json, const pose_probe::ProbeArgs& args, const std::string& model,
                  const landmarker::PoseLandmarkerOptions& o, double init_ms) {
  json.key("engine").value("wobblix pose_probe");
  json.key("model").value(model);
  json.key("running_mode").value(args.mode == pose_probe::Mode::Image ? "IMAGE" : "VIDEO");
  json.key("num_poses").value(o.num_poses);
  json.key("min_pose_detection_confidence").value(static_cast<double>(o.min_pose_detection_confidence));
  json.key("min_pose_presence_confidence").value(static_cast<double>(o.min_pose_presence_confidence));
  json.key("min_tracking_confidence").value(static_cast<double>(o.min_tracking_confidence));
  json.key("init_ms").value(init_ms);
}

void run_images(JsonWriter& json, PoseLandmarker& lm, const std::string& folder) {
  json.key("images").begin_array();
  // Pictures are detected in file-name order, each one independently, and the timing covers detect
  // alone, not the reading of the file.
  for (const std::string& path : pose_probe::list_pictures(folder)) {
    const cv::Mat rgb = pose_probe::read_rgb(path);
    PoseLandmarkerResult result;
    const double ms = time_ms([&] { result = lm.detect(rgb); });
    json.begin_object()
        .key("file").value(std::filesystem::path(path).filename().string())
        .key("width").value(rgb.cols)
        .key("height").value(rgb.rows)
        .key("detect_ms").value(ms);
    write_poses(json, result);
    json.end_object();
  }
  json.end_array();
}

void run_video(JsonWriter& json, PoseLandmarker& lm, const pose_probe::ProbeArgs& args) {
  pose_probe::FrameSource source(args.input);
  // Order of precedence: --fps first, then the video's own rate, then 30.
  const double fps = args.fps.value_or(source.native_fps().value_or(kDefaultFolderFps));
  json.key("fps").value(fps);
  json.key("frames").begin_array();
  long long index = 0;
  while (auto frame = source.next()) {
    // Timestamps come from the frame index rather than the clip's clock, so at 30 fps frame 3 gets
    // round(3 * 1000 / 30) = 100 ms. Because fps is always positive, they never decrease.
    const auto stamp = static_cast<std::int64_t>(std::llround(static_cast<double>(index) * 1000.0 / fps));
    PoseLandmarkerResult result;
    const double ms = time_ms([&] { result = lm.detect_for_video(frame->second, stamp); });
    json.begin_object();
    // Only folder frames carry a file name; a video frame has an empty one and gets no file key.
    if (!frame->first.empty()) json.key("file").value(frame->first);
    json.key("index").value(index)
        .key("timestamp_ms").value(static_cast<long long>(stamp))
        .key("width").value(frame->second.cols)
        .key("height").value(frame->second.rows)
        .key("detect_ms").value(ms);
    write_poses(json, result);
    json.end_object();
    ++index;
  }
  json.end_array();
}

}  // namespace

int main(int argc, char** argv) {
  pose_probe::ProbeArgs args;
  try {
    // argv[0], the program name, is left out of what is parsed.
    args = pose_probe::parse_args(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "pose_probe: " << e.what() << "\n" << pose_probe::kUsage << "\n";
    // Exit code 2 marks bad arguments, and 1 marks failures once the program is running.
    return 2;
  }

  landmarker::PoseLandmarkerOptions options;
  // With no --model given, the lite bundle in the assets folder beside the program is used.
  options.model_asset_path = args.model.empty() ? default_model_path() : args.model;
  options.running_mode =
      args.mode == pose_probe::Mode::Image ? landmarker::RunningMode::IMAGE : landmarker::RunningMode::VIDEO;
  std::unique_ptr<PoseLandmarker> lm;
  double init_ms = 0;
  try {
    // init_ms covers creating the landmarker, including loading the model.
    init_ms = time_ms([&] { lm = PoseLandmarker::create_from_options(options); });
  } catch (const std::exception& e) {
    std::cerr << "pose_probe: cannot load the model: " << e.what() << "\n";
    return 1;
  }

  // Written to the file only once complete, so a failed run leaves no half JSON.
  std::ostringstream out;
  try {
    JsonWriter json(out);
    json.begin_object();
    write_header(json, args, options.model_asset_path, options, init_ms);
    if (args.mode == pose_probe::Mode::Image) {
      run_images(json, *lm, args.input);
    } else {
      run_video(json, *lm, args);
    }
    json.end_object();
    out << "\n";
  } catch (const std::exception& e) {
    std::cerr << "pose_probe: " << e.what() << "\n";
    return 1;
  }
  // The landmarker is closed only after all detection output has been produced.
  lm->close();
  std::ofstream file(args.output, std::ios::binary);
  // Both the write and the flush are checked, so a short write such as on a full disk is reported
  // with exit code 1.
  if (!(file << out.str()) || !file.flush()) {
    std::cerr << "pose_probe: cannot write " << args.output << "\n";
    return 1;
  }
  return 0;
}
