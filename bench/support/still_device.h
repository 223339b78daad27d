#pragma once
#include <utility>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "capture_device.h"

// A webcam that always shows the same picture.
class StillDevice : public CaptureDevice {
 public:
  explicit StillDevice(cv::Mat frame) : frame_(std::move(frame)) {}
  StillDevice(int width, int height) : frame_(height, width, CV_8UC3, cv::Scalar(40, 90, 160)) {}
  bool is_opened() const override { return true; }
  bool set(int, double) override { return true; }
  double get(int property) const override {
    if (property == cv::CAP_PROP_FRAME_WIDTH) return frame_.cols;
    if (property == cv::CAP_PROP_FRAME_HEIGHT) return frame_.rows;
    return 0;
  }
  bool read(cv::Mat& frame) override {
    frame_.copyTo(frame);  // a real device hands over a fresh frame each time
    return true;
  }
  void release() override {}

 private:
  cv::Mat frame_;
};
