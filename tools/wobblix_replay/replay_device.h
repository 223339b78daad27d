#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "capture_device.h"

// What the harness learns from the device: whether this pass's read delivered.
struct FeedStatus {
  long long reads = 0;
  bool last_read_delivered = false;
};

// A capture device that plays a video file or a folder of pictures (in name
// order). Without looping it delivers nothing once the input is used up, as a
// camera that stopped would.
class ReplayDevice : public CaptureDevice {
 public:
  // Throws std::runtime_error when the input cannot be opened or holds no frame.
  ReplayDevice(const std::string& input, bool loop, std::shared_ptr<FeedStatus> status);

  bool is_opened() const override { return opened_; }
  // Inputs keep their own size and rate; requests are accepted and ignored.
  bool set(int property, double value) override;
  double get(int property) const override;
  bool read(cv::Mat& frame) override;
  void release() override;

 private:
  bool read_next(cv::Mat& frame);
  bool read_picture(cv::Mat& frame);
  void rewind();

  std::string input_;
  bool loop_;
  std::shared_ptr<FeedStatus> status_;
  bool opened_ = false;
  bool is_folder_ = false;
  std::vector<std::filesystem::path> pictures_;
  std::size_t next_picture_ = 0;
  cv::VideoCapture video_;
  cv::Size size_;
};
