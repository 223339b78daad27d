/*
 * Turns a clip into a series of RGB frames, either from a folder of picture files taken in sorted
 * order or from anything else opened as a video with OpenCV. The constructor chooses the source
 * once. After that, next() either reads from the capture or steps through files_ by next_file_,
 * and it returns nothing once the source runs out. Frames arrive from OpenCV in BGR order and are
 * converted to RGB before they are returned. native_fps gives a rate only for a video.
 */
#include "frame_source.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace pose_probe {

namespace fs = std::filesystem;

std::vector<std::string> list_pictures(const std::string& folder) {
  std::error_code ec;
  // The error_code overload stops a missing or unreadable folder from throwing filesystem_error;
  // the failure becomes a runtime_error carrying the system message.
  fs::directory_iterator it(folder, ec);
  if (ec) throw std::runtime_error("cannot list folder " + folder + ": " + ec.message());
  std::vector<std::string> files;
  for (const fs::directory_entry& e : it) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    // Extensions are compared in lower case, so photo.JPG counts, and a file with no extension
    // gives an empty string and is skipped.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp") files.push_back(e.path().string());
  }
  // Plain text order of file names, so frame_2.png sorts after frame_10.png unless the numbers are
  // zero-padded.
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) { return fs::path(a).filename() < fs::path(b).filename(); });
  return files;
}

cv::Mat read_rgb(const std::string& path) {
  const cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
  if (bgr.empty()) throw std::runtime_error("cannot read picture " + path);
  cv::Mat rgb;
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  return rgb;
}

FrameSource::FrameSource(const std::string& input) {
  if (fs::is_directory(input)) {
    files_ = list_pictures(input);
    return;
  }
  video_ = std::make_unique<cv::VideoCapture>(input);
  if (!video_->isOpened()) throw std::runtime_error("cannot open video " + input);
}

std::optional<std::pair<std::string, cv::Mat>> FrameSource::next() {
  if (video_) {
    cv::Mat bgr;
    if (!video_->read(bgr) || bgr.empty()) return std::nullopt;
    cv::Mat rgb;
    // A single-channel video frame is expanded to three channels, so every frame comes back as
    // RGB.
    cv::cvtColor(bgr, rgb, bgr.channels() == 1 ? cv::COLOR_GRAY2RGB : cv::COLOR_BGR2RGB);
    return std::make_pair(std::string(), rgb);
  }
  if (next_file_ >= files_.size()) return std::nullopt;
  const std::string& path = files_[next_file_++];
  return std::make_pair(fs::path(path).filename().string(), read_rgb(path));
}

std::optional<double> FrameSource::native_fps() const {
  if (!video_) return std::nullopt;
  const double fps = video_->get(cv::CAP_PROP_FPS);
  // Written as !(fps > 0) so that NaN, zero and negative rates all give none.
  if (!(fps > 0)) return std::nullopt;
  return fps;
}

}  // namespace pose_probe
