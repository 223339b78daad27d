#pragma once
// Shared by the shell tests: scripted capture devices; the assets folder is
// the play tests' FixtureAssets.
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "camera.h"
#include "play_fixture.h"
#include "utils.h"

namespace shell_test {

// What every fake device of one test did.
struct DeviceLog {
  std::vector<std::pair<int, int>> attempts;  // (index, backend) per open
  int created = 0;
  int released = 0;  // devices released at least once
  int reads = 0;
};

// How one fake device behaves.
struct DeviceSpec {
  bool opens = true;
  bool delivers = true;     // reads succeed
  bool set_throws = false;  // every property request raises
  bool release_throws = false;
  double width = 1280, height = 720;  // the reported size
  // Overrides reading; gets the read count of this device (1 = the pre-flight read).
  std::function<bool(cv::Mat&, int)> read;
};

class FakeDevice : public CaptureDevice {
 public:
  FakeDevice(DeviceSpec spec, std::shared_ptr<DeviceLog> log) : spec_(std::move(spec)), log_(std::move(log)) {}
  bool is_opened() const override { return spec_.opens && !released_; }
  bool set(int, double) override {
    if (spec_.set_throws) throw std::runtime_error("property not supported");
    return true;
  }
  double get(int property) const override {
    if (property == cv::CAP_PROP_FRAME_WIDTH) return spec_.width;
    if (property == cv::CAP_PROP_FRAME_HEIGHT) return spec_.height;
    return 0;
  }
  bool read(cv::Mat& frame) override {
    ++log_->reads;
    ++reads_;
    if (spec_.read) return spec_.read(frame, reads_);
    if (!spec_.delivers) return false;
    frame = cv::Mat(static_cast<int>(spec_.height), static_cast<int>(spec_.width), CV_8UC3,
                    cv::Scalar(10, 20, 30));
    return true;
  }
  void release() override {
    if (!released_) ++log_->released;
    released_ = true;
    if (spec_.release_throws) throw std::runtime_error("device gone");
  }

 private:
  DeviceSpec spec_;
  std::shared_ptr<DeviceLog> log_;
  bool released_ = false;
  int reads_ = 0;
};

// Devices made by `rule` for each (index, backend); a rule may throw to fail the open.
inline CaptureDeviceFactory fake_devices(std::shared_ptr<DeviceLog> log,
                                         std::function<DeviceSpec(int, int)> rule) {
  return [log, rule](int index, int backend) -> std::unique_ptr<CaptureDevice> {
    log->attempts.emplace_back(index, backend);
    DeviceSpec spec = rule(index, backend);
    ++log->created;
    return std::make_unique<FakeDevice>(std::move(spec), log);
  };
}

inline CameraPlatform fake_platform(HostSystem system, CaptureDeviceFactory devices) {
  CameraPlatform platform;
  platform.system = system;
  platform.open_device = std::move(devices);
  platform.authorizer = [] { return std::unique_ptr<camera_permission::Authorizer>(); };
  return platform;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace shell_test
