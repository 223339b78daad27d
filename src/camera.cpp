#include "camera.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <mutex>
#include <string>

#include <opencv2/core/utility.hpp>
#include <opencv2/videoio.hpp>

namespace {

constexpr int CAMERA_INDICES[] = {0, 1, 2};

// A reported frame side, cut toward zero. A driver's nonsense (not a number,
// negative, beyond any int) would make the crop arithmetic undefined; no usable
// frame can come from such a device, so it fails here with the value named.
int reported_side(double value, const char* property) {
  if (!(value >= 0.0 && value < std::numeric_limits<int>::max() + 1.0)) {
    throw std::range_error(std::string("VideoCapture::get(") + property + "): " +
                           std::to_string(value));
  }
  return static_cast<int>(value);
}

// The one-shot answer of the system's access request, shared with the thread
// that calls the completion handler.
struct AccessAnswer {
  std::mutex mutex;
  std::condition_variable event;
  bool set = false;
  bool granted = false;
};

// A target size of zero on either side means "keep the camera's own size".
bool has_target(const std::optional<int>& width, const std::optional<int>& height) {
  return width && height && *width != 0 && *height != 0;
}

}  // namespace

Camera::Camera(std::optional<int> screen_width, std::optional<int> screen_height,
               CameraPlatform platform)
    : platform_(std::move(platform)), screen_width_(screen_width), screen_height_(screen_height) {
  ensure_camera_permission();
  cap_ = open_camera();
  // OpenCV's worker pool costs more than it saves on pictures of a camera
  // frame's size: its threads' start-up and hand-offs outweigh the split work.
  cv::setNumThreads(0);
  cam_w_ = reported_side(cap_->get(cv::CAP_PROP_FRAME_WIDTH), "CAP_PROP_FRAME_WIDTH");
  cam_h_ = reported_side(cap_->get(cv::CAP_PROP_FRAME_HEIGHT), "CAP_PROP_FRAME_HEIGHT");
  // Some drivers report no size until the first frames; assume the size we asked for.
  if (cam_w_ == 0 || cam_h_ == 0) {
    cam_w_ = 1280;
    cam_h_ = 720;
  }
  set_crop(cv::Size(cam_w_, cam_h_));
  if (has_target(screen_width_, screen_height_)) {
    set_target_size(*screen_width_, *screen_height_);
  }
}

Camera::~Camera() {
  try {
    release();
  } catch (...) {
    // Nothing sensible to do while being destroyed; cleanup reports release errors.
  }
}

std::vector<int> Camera::backends_for(HostSystem system) {
  switch (system) {
    case HostSystem::Windows: return {cv::CAP_MSMF, cv::CAP_DSHOW, cv::CAP_ANY};
    case HostSystem::MacOS: return {cv::CAP_AVFOUNDATION};
    case HostSystem::Other: break;
  }
  return {cv::CAP_V4L2, cv::CAP_ANY};
}

void Camera::ensure_camera_permission() {
  std::cout << "Ensuring camera permission" << std::endl;
  if (platform_.system != HostSystem::MacOS) {
    std::cout << "Camera permission not required" << std::endl;
    return;
  }
  auto authorizer = platform_.authorizer ? platform_.authorizer() : nullptr;
  if (!authorizer) {
    // Opened as if access were granted; the system asks on first use.
    std::cout << "AVFoundation not available" << std::endl;
    return;
  }
  using camera_permission::AuthorizationStatus;
  const AuthorizationStatus status = authorizer->authorization_status();
  if (status == AuthorizationStatus::NotDetermined) {
    auto answer = std::make_shared<AccessAnswer>();
    auto handler = [answer](bool granted) {
      std::lock_guard lock(answer->mutex);
      answer->granted = granted;
      answer->set = true;
      answer->event.notify_all();
    };
    std::cout << "Requesting camera access" << std::endl;
    authorizer->request_access(handler);
    bool granted = false;
    {
      std::unique_lock lock(answer->mutex);
      answer->event.wait(lock, [&] { return answer->set; });
      granted = answer->granted;
    }
    std::cout << "Camera access result: " << (granted ? "True" : "False") << std::endl;
    if (!granted) throw CameraPermissionError();
    return;
  }
  if (status != AuthorizationStatus::Authorized) throw CameraPermissionError();
}

std::unique_ptr<CaptureDevice> Camera::open_camera() {
  std::cout << "Opening camera" << std::endl;
  const std::vector<int> backends = backends_for(platform_.system);
  std::exception_ptr last_error;
  for (int index : CAMERA_INDICES) {
    for (int backend : backends) {
      std::unique_ptr<CaptureDevice> device;
      try {
        std::cout << "Trying camera index=" << index << ", backend=" << backend << std::endl;
        device = platform_.open_device(index, backend);
        if (!device) continue;
        if (!device->is_opened()) {
          device->release();
          continue;
        }
        try {
          device->set(cv::CAP_PROP_FPS, 60);
          device->set(cv::CAP_PROP_FRAME_WIDTH, 1280);
          device->set(cv::CAP_PROP_FRAME_HEIGHT, 720);
        } catch (const std::exception&) {
          std::cout << "Failed to set camera properties for index=" << index
                    << ", backend=" << backend << std::endl;
        }
        // A device can open and still deliver nothing (busy, or a metadata node).
        cv::Mat frame;
        if (device->read(frame)) return device;
        device->release();
      } catch (const std::exception& e) {
        last_error = std::current_exception();
        std::cout << "Camera open failure for index=" << index << ", backend=" << backend << ": "
                  << e.what() << std::endl;
        print_trace(std::cerr, e);
        if (device) device->release();
      }
    }
  }
  std::cout << "CameraAccessError: Unable to access the camera." << std::endl;
  if (last_error) print_trace(std::cerr, last_error);
  throw CameraAccessError(last_error);
}

void Camera::set_target_size(int screen_width, int screen_height) {
  // The crop arithmetic needs a positive size: a zero height divides by zero, and
  // a negative side could overflow it.
  if (screen_width <= 0 || screen_height <= 0) {
    throw std::invalid_argument("Camera::set_target_size: size " + std::to_string(screen_width) +
                                "x" + std::to_string(screen_height) + " is not positive");
  }
  screen_width_ = screen_width;
  screen_height_ = screen_height;
  set_crop(cv::Size(cam_w_, cam_h_));
}

void Camera::set_crop(cv::Size frame) {
  crop_from_ = frame;
  if (!has_target(screen_width_, screen_height_)) {
    crop_ = cv::Rect(0, 0, frame.width, frame.height);
    return;
  }
  const double screen_ratio = static_cast<double>(*screen_width_) / *screen_height_;
  const double cam_ratio = static_cast<double>(frame.width) / frame.height;
  // A side is never cut below one pixel: a sliver of a frame still fills the screen.
  if (screen_ratio > cam_ratio) {
    // The screen is wider: cut rows at the top and bottom.
    const int new_cam_h = std::max(1, static_cast<int>(frame.width / screen_ratio));
    crop_ = cv::Rect(0, static_cast<int>(std::floor((frame.height - new_cam_h) / 2.0)), frame.width, new_cam_h);
  } else {
    const int new_cam_w = std::max(1, static_cast<int>(frame.height * screen_ratio));
    crop_ = cv::Rect(static_cast<int>(std::floor((frame.width - new_cam_w) / 2.0)), 0, new_cam_w, frame.height);
  }
}

std::optional<CameraFrame> Camera::get_frame() {
  // The read frame and the two pictures are kept between calls: fresh
  // multi-megabyte buffers every frame cost page faults. A picture that a caller
  // still holds is never written again; it gets a new one instead.
  if (!cap_ || !cap_->read(frame_) || frame_.empty()) return std::nullopt;
  // Each frame is cropped by its own size: a device may deliver another size than
  // it reported, or change size on the way.
  if (frame_.size() != crop_from_) set_crop(frame_.size());
  for (cv::Mat* picture : {&bgr_, &rgb_}) {
    if (picture->u && picture->u->refcount > 1) picture->release();
  }
  const cv::Size size = has_target(screen_width_, screen_height_) ? cv::Size(*screen_width_, *screen_height_)
                                                                  : crop_.size();
  scaler_.run(frame_(crop_), size, bgr_, rgb_);
  return CameraFrame{bgr_, rgb_};
}

void Camera::release() {
  if (!cap_) return;
  auto device = std::move(cap_);
  device->release();
}
