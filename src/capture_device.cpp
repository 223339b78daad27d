#include "capture_device.h"

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/videoio.hpp>

namespace {

class VideoCaptureDevice : public CaptureDevice {
 public:
  VideoCaptureDevice(int index, int backend) {
    // Every index and back end tried on a machine without a camera would
    // otherwise put the library's own warnings on the player's console; the
    // camera says what it tries in its own lines.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    if (backend == cv::CAP_ANY) {
      capture_.open(index);
    } else {
      capture_.open(index, backend);
    }
  }
  ~VideoCaptureDevice() override = default;  // VideoCapture releases itself

  bool is_opened() const override { return capture_.isOpened(); }
  bool set(int property, double value) override { return capture_.set(property, value); }
  double get(int property) const override { return capture_.get(property); }
  bool read(cv::Mat& frame) override { return capture_.read(frame); }
  void release() override { capture_.release(); }

 private:
  cv::VideoCapture capture_;
};

}  // namespace

std::unique_ptr<CaptureDevice> open_video_capture(int index, int backend) {
  return std::make_unique<VideoCaptureDevice>(index, backend);
}
