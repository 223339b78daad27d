#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "camera_permission.h"
#include "capture_device.h"
#include "error_trace.h"
#include "host_system.h"
#include "mirror_scaler.h"

// Base exception for camera-related errors.
class CameraError : public TracedError {
 public:
  explicit CameraError(std::exception_ptr cause = nullptr) : TracedError("", std::move(cause)) {}
};

// Exception for camera permission errors.
class CameraPermissionError : public CameraError {
 public:
  CameraPermissionError() = default;
};

// Exception for camera access errors.
class CameraAccessError : public CameraError {
 public:
  explicit CameraAccessError(std::exception_ptr cause = nullptr) : CameraError(std::move(cause)) {}
};

// Where the camera's devices and permission come from. The defaults are the
// real system this program was built for.
struct CameraPlatform {
  HostSystem system = build_host_system();
  CaptureDeviceFactory open_device = open_video_capture;
  std::function<std::unique_ptr<camera_permission::Authorizer>()> authorizer =
      camera_permission::system_authorizer;
};

// One delivered frame: the BGR picture and a separate RGB copy, so drawing into
// one leaves the other untouched. Neither changes while it is held.
struct CameraFrame {
  cv::Mat bgr;
  cv::Mat rgb;
};

// The webcam: opened at construction, delivers cropped, mirrored frames of the
// target size. The crop is centred and cut to the target's aspect ratio, from
// each frame's own size.
class Camera {
 public:
  // Throws CameraPermissionError or CameraAccessError when the camera cannot be used.
  explicit Camera(std::optional<int> screen_width = std::nullopt,
                  std::optional<int> screen_height = std::nullopt, CameraPlatform platform = {});
  ~Camera();
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // Both sizes must be greater than 0. Recomputes the centred crop for the
  // reported frame size.
  void set_target_size(int screen_width, int screen_height);
  // None when the device delivers no frame.
  std::optional<CameraFrame> get_frame();
  // Again: no effect.
  void release();

  // The back ends tried for each camera number, in order.
  static std::vector<int> backends_for(HostSystem system);

  std::optional<int> screen_width() const { return screen_width_; }
  std::optional<int> screen_height() const { return screen_height_; }
  int cam_w() const { return cam_w_; }
  int cam_h() const { return cam_h_; }
  // The crop of the last frame (before the first, of the reported size).
  int crop_x() const { return crop_.x; }
  int crop_y() const { return crop_.y; }
  int crop_w() const { return crop_.width; }
  int crop_h() const { return crop_.height; }

 private:
  void ensure_camera_permission();
  std::unique_ptr<CaptureDevice> open_camera();
  void set_crop(cv::Size frame);

  CameraPlatform platform_;
  std::optional<int> screen_width_;
  std::optional<int> screen_height_;
  std::unique_ptr<CaptureDevice> cap_;
  cv::Mat frame_;  // scratch: the last read frame
  cv::Mat bgr_;    // the last pictures handed out, reused once nobody holds them
  cv::Mat rgb_;
  MirrorScaler scaler_;
  int cam_w_ = 0;
  int cam_h_ = 0;
  cv::Size crop_from_;  // the frame size crop_ was computed for
  cv::Rect crop_;
};
