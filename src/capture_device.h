#pragma once
#include <functional>
#include <memory>

#include <opencv2/core.hpp>

// One opened (or not) capture device: the part of OpenCV's VideoCapture that the
// camera uses. Tests and the replay harness supply their own devices.
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  virtual bool is_opened() const = 0;
  // Property requests and queries use OpenCV's CAP_PROP_* numbers.
  virtual bool set(int property, double value) = 0;
  virtual double get(int property) const = 0;
  // Reads the next frame; false when none could be read.
  virtual bool read(cv::Mat& frame) = 0;
  virtual void release() = 0;
};

// Opens camera `index`; a back end of 0 (CAP_ANY) lets the library choose.
using CaptureDeviceFactory = std::function<std::unique_ptr<CaptureDevice>(int index, int backend)>;

// The real device, on OpenCV's VideoCapture.
std::unique_ptr<CaptureDevice> open_video_capture(int index, int backend);
