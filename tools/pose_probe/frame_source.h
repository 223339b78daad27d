#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace pose_probe {

// The picture files of a folder (png, jpg, jpeg, bmp), sorted by file name.
// Throws std::runtime_error if the folder cannot be listed.
std::vector<std::string> list_pictures(const std::string& folder);

// Reads a picture file as 8-bit RGB; throws std::runtime_error naming it on failure.
cv::Mat read_rgb(const std::string& path);

// The frames of a clip, from a video file or a folder of frame pictures, in order.
class FrameSource {
 public:
  // Throws std::runtime_error when the input cannot be opened.
  explicit FrameSource(const std::string& input);

  // The next frame as RGB with its file name (empty for a video file), or none at the end.
  std::optional<std::pair<std::string, cv::Mat>> next();
  // The clip's own frame rate, if it has one.
  std::optional<double> native_fps() const;

 private:
  std::vector<std::string> files_;
  std::size_t next_file_ = 0;
  std::unique_ptr<cv::VideoCapture> video_;
};

}  // namespace pose_probe
