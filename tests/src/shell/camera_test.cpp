/*
 * Tests Camera against fake devices from the shell fixture. Construction first checks permission,
 * then walks camera indexes and the host system's capture back ends, keeping the first device that
 * gives a pre-flight frame. Once a target size is set, get_frame crops the centre of each frame to
 * the screen's ratio, mirrors it, scales it to that size, and gives BGR and RGB copies. The tests
 * cover the crop arithmetic, the frame pipeline, the order and logging of open attempts, the
 * errors raised, and the macOS permission flow through a fake authorizer.
 */
#include "camera.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "shell_fixture.h"

using shell_test::DeviceLog;
using shell_test::DeviceSpec;
using shell_test::fake_devices;
using shell_test::fake_platform;
using shell_test::lines_of;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// A camera on one device that reports `width` x `height`.
std::unique_ptr<Camera> camera_reporting(double width, double height,
                                         std::function<bool(cv::Mat&, int)> read = nullptr) {
  auto log = std::make_shared<DeviceLog>();
  const auto platform = fake_platform(HostSystem::Other, fake_devices(log, [=](int, int) {
                                        DeviceSpec spec;
                                        spec.width = width;
                                        spec.height = height;
                                        spec.read = read;
                                        return spec;
                                      }));
  // Every device the fake platform makes reports the given size and reads with read. Stdout is
  // captured only during construction to drop its log lines, and the capture is released again if
  // construction throws.
  testing::internal::CaptureStdout();
  try {
    auto camera = std::make_unique<Camera>(std::nullopt, std::nullopt, platform);
    testing::internal::GetCapturedStdout();
    return camera;
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
}

struct CropCase {
  int cam_w, cam_h, screen_w, screen_h;
  int x, y, w, h;
};

}  // namespace

TEST(CameraCrop, CentredCropOfTheReportedPicture) {
  // The crop keeps the screen's ratio. 1280 x 720 on a 1280 x 800 screen keeps 720 * 1.6 = 1152
  // columns from x = (1280 - 1152) / 2 = 64. 640 x 480 on 1280 x 720 keeps 640 * 9 / 16 = 360 rows
  // from y = 60. 1024 x 576 on 1280 x 800 keeps 921 columns from x = 51.
  const CropCase cases[] = {
      {1280, 720, 1280, 720, 0, 0, 1280, 720},   // equal ratios: the whole picture
      {1280, 720, 1280, 800, 64, 0, 1152, 720},  // screen narrower: cut columns
      {640, 480, 1280, 720, 0, 60, 640, 360},    // screen wider: cut rows
      {1920, 1200, 1280, 720, 0, 60, 1920, 1080},
      {1920, 1200, 1280, 800, 0, 0, 1920, 1200},
      {1024, 576, 1280, 800, 51, 0, 921, 576},   // 921.6 cut to 921; odd pixel to the right
  };
  for (const auto& c : cases) {
    auto camera = camera_reporting(c.cam_w, c.cam_h);
    EXPECT_EQ(camera->crop_w(), c.cam_w);  // whole picture before a target size
    camera->set_target_size(c.screen_w, c.screen_h);
    SCOPED_TRACE(std::to_string(c.cam_w) + "x" + std::to_string(c.cam_h) + " -> " +
                 std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h));
    EXPECT_EQ(camera->crop_x(), c.x);
    EXPECT_EQ(camera->crop_y(), c.y);
    EXPECT_EQ(camera->crop_w(), c.w);
    EXPECT_EQ(camera->crop_h(), c.h);
  }
}

TEST(CameraCrop, ZeroReportedSideAssumes1280By720) {
  // A side of 0 replaces both sides with 1280 x 720, so the reported 480 is dropped too.
  auto camera = camera_reporting(0, 480);
  EXPECT_EQ(camera->cam_w(), 1280);
  EXPECT_EQ(camera->cam_h(), 720);
  camera->set_target_size(1280, 800);
  EXPECT_EQ(camera->crop_x(), 64);
  EXPECT_EQ(camera->crop_w(), 1152);
}

TEST(CameraCrop, NonPositiveTargetSizeIsRefused) {
  auto camera = camera_reporting(1280, 720);
  const std::pair<int, int> sizes[] = {{1280, 0}, {0, 0}, {0, 720}, {-1280, 720}, {1280, -720}};
  for (const auto& [w, h] : sizes) {
    EXPECT_THROW(camera->set_target_size(w, h), std::invalid_argument) << w << "x" << h;
  }
  // Rejected sizes change nothing: the crop stays whole and no screen width is set.
  EXPECT_EQ(camera->crop_w(), 1280);  // the crop is left as it was
  EXPECT_EQ(camera->screen_width(), std::nullopt);
}

TEST(CameraCrop, NonsenseReportedSideFailsConstruction) {
  // NaN, negative, huge and infinite sides make construction throw std::range_error. reads gives a
  // good pre-flight frame, so only the reported size can cause the failure.
  const double nonsense[] = {std::nan(""), -1.0, 1e12, std::numeric_limits<double>::infinity()};
  const auto reads = [](cv::Mat& frame, int) {
    frame = cv::Mat(720, 1280, CV_8UC3);
    return true;
  };
  for (double side : nonsense) {
    EXPECT_THROW(camera_reporting(side, 720, reads), std::range_error) << side;
    EXPECT_THROW(camera_reporting(1280, side, reads), std::range_error) << side;
  }
}

TEST(CameraFrame, MirroredScaledAndSeparateRgb) {
  // 4x2 frame: the left column blue (BGR 255,0,0), the rest red.
  auto camera = camera_reporting(4, 2, [](cv::Mat& frame, int) {
    frame = cv::Mat(2, 4, CV_8UC3, cv::Scalar(0, 0, 255));
    frame.col(0).setTo(cv::Scalar(255, 0, 0));
    return true;
  });
  auto frame = camera->get_frame();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->bgr.size(), cv::Size(4, 2));  // no target: the camera's own size
  EXPECT_EQ(frame->bgr.at<cv::Vec3b>(0, 3), cv::Vec3b(255, 0, 0));  // mirrored
  EXPECT_EQ(frame->bgr.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
  EXPECT_EQ(frame->rgb.at<cv::Vec3b>(0, 3), cv::Vec3b(0, 0, 255));  // channels swapped
  // Drawing on bgr leaves rgb as it was. Its column 0, red from the mirrored column 3, reads (255,
  // 0, 0) in RGB order.
  frame->bgr.setTo(cv::Scalar(7, 7, 7));
  EXPECT_EQ(frame->rgb.at<cv::Vec3b>(1, 0), cv::Vec3b(255, 0, 0));  // untouched by drawing

  // 8 x 4 has the same ratio as 4 x 2, so the whole picture is kept and both images are scaled up.
  camera->set_target_size(8, 4);
  frame = camera->get_frame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->bgr.size(), cv::Size(8, 4));
  EXPECT_EQ(frame->rgb.size(), cv::Size(8, 4));
}

// Each frame is cropped by its own size, whatever the device reported: another
// size shows the centred region, and a sliver of a frame still fills the screen.
TEST(CameraFrame, CropFollowsEachFrameSize) {
  struct FrameCase {
    cv::Size size;
    cv::Rect crop;  // for a 1280x720 screen
  };
  // For 480 x 640 the 16:9 crop keeps 480 * 9 / 16 = 270 rows from y = (640 - 270) / 2 = 185. For
  // 1 x 5 it keeps one row at y = 2, so a crop is never under one pixel.
  const FrameCase frames[] = {
      {{1280, 720}, {0, 0, 1280, 720}},  // as reported
      {{640, 480}, {0, 60, 640, 360}},   {{1280, 800}, {0, 40, 1280, 720}},
      {{1920, 1080}, {0, 0, 1920, 1080}}, {{480, 640}, {0, 185, 480, 270}},
      {{1, 1}, {0, 0, 1, 1}},            {{1, 5}, {0, 2, 1, 1}},
      {{5, 1}, {2, 0, 1, 1}},            {{3, 1}, {1, 0, 1, 1}},
      {{1280, 720}, {0, 0, 1280, 720}},  // and back
  };
  auto delivered = std::make_shared<cv::Mat>();
  auto next = std::make_shared<std::size_t>(0);
  cv::RNG rng(17);
  // Read 1 is the pre-flight read at construction and always delivers 1280 x 720. Later reads take
  // the listed sizes in order, fill them with seeded random pixels, and keep a copy to build the
  // expected images from.
  auto camera = camera_reporting(1280, 720, [&, delivered, next](cv::Mat& frame, int n) {
    const cv::Size size = n == 1 ? cv::Size(1280, 720) : frames[(*next)++].size;
    frame.create(size, CV_8UC3);
    rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
    *delivered = frame.clone();
    return true;
  });
  camera->set_target_size(1280, 720);
  for (const auto& f : frames) {
    SCOPED_TRACE(std::to_string(f.size.width) + "x" + std::to_string(f.size.height));
    auto frame = camera->get_frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(cv::Rect(camera->crop_x(), camera->crop_y(), camera->crop_w(), camera->crop_h()), f.crop);
    cv::Mat mirrored, want_bgr, want_rgb;
    // The expected images come from cropping, mirroring, bilinear scaling and converting, in that
    // order, and must match exactly.
    cv::flip((*delivered)(f.crop), mirrored, 1);
    cv::resize(mirrored, want_bgr, cv::Size(1280, 720), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(want_bgr, want_rgb, cv::COLOR_BGR2RGB);
    EXPECT_EQ(cv::norm(frame->bgr, want_bgr, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(frame->rgb, want_rgb, cv::NORM_INF), 0);
  }
}

// Pictures are reused between frames, but never one that a caller still holds.
TEST(CameraFrame, HeldFrameIsNeverOverwritten) {
  auto camera = camera_reporting(4, 2, [](cv::Mat& frame, int n) {
    frame = cv::Mat(2, 4, CV_8UC3, cv::Scalar(n, n, n));
    return true;
  });
  camera->set_target_size(8, 4);
  const auto held = camera->get_frame();  // read 2
  camera->get_frame();                    // read 3, dropped at once
  const auto next = camera->get_frame();  // read 4
  ASSERT_TRUE(held && next);
  // The held frame still shows read 2 in both images after reads 3 and 4. (3, 7) and (0, 0) sample
  // opposite corners of the scaled picture.
  EXPECT_EQ(held->bgr.at<cv::Vec3b>(3, 7), cv::Vec3b(2, 2, 2));
  EXPECT_EQ(held->rgb.at<cv::Vec3b>(0, 0), cv::Vec3b(2, 2, 2));
  EXPECT_EQ(next->bgr.at<cv::Vec3b>(3, 7), cv::Vec3b(4, 4, 4));
  EXPECT_EQ(next->rgb.at<cv::Vec3b>(0, 0), cv::Vec3b(4, 4, 4));
}

// The real device on an index no machine has: the video library's own
// warnings stay off the console.
TEST(CaptureDevice, MissingCameraFailsToOpenWithoutPrinting) {
  for (int backend : {int(cv::CAP_V4L2), int(cv::CAP_ANY)}) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto device = open_video_capture(97, backend);
    const bool opened = device->is_opened();
    // The device is released before the captures end, so anything printed on release would also
    // fail the test.
    device->release();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened) << backend;
    EXPECT_EQ(out, "") << backend;
    EXPECT_EQ(err, "") << backend;
  }
}

TEST(CameraFrame, FailedReadGivesNothingAndPrintsNothing) {
  auto camera = camera_reporting(640, 480, [](cv::Mat& frame, int n) {
    if (n == 1) frame = cv::Mat(480, 640, CV_8UC3);
    return n == 1;  // only the pre-flight read works
  });
  testing::internal::CaptureStdout();
  // A failed read gives an empty result rather than an exception, and prints nothing.
  EXPECT_FALSE(camera->get_frame());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// On Windows each of indexes 0 to 2 is tried with MSMF, DirectShow and any back end, 3 * 3 = 9
// devices, each created and released. Since no attempt threw, the access error has no cause.
TEST(CameraOpen, WindowsWithoutCameraTriesNineTimesThenFailsWithoutCause) {
  auto log = std::make_shared<DeviceLog>();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    Camera camera(std::nullopt, std::nullopt,
                  fake_platform(HostSystem::Windows, fake_devices(log, [](int, int) {
                                  DeviceSpec spec;
                                  spec.opens = false;
                                  return spec;
                                })));
    FAIL() << "no CameraAccessError";
  } catch (const CameraAccessError& e) {
    EXPECT_FALSE(e.cause());
  }
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<std::string> expected = {"Ensuring camera permission", "Camera permission not required",
                                       "Opening camera"};
  for (int index = 0; index < 3; ++index) {
    for (int backend : {int(cv::CAP_MSMF), int(cv::CAP_DSHOW), 0}) {
      expected.push_back("Trying camera index=" + std::to_string(index) +
                         ", backend=" + std::to_string(backend));
    }
  }
  expected.push_back("CameraAccessError: Unable to access the camera.");
  EXPECT_THAT(out, ElementsAreArray(expected));
  EXPECT_EQ(log->created, 9);
  EXPECT_EQ(log->released, 9);
}

TEST(CameraOpen, BackEndsPerSystem) {
  // Back-end ids are OpenCV capture API numbers: 1400 MSMF, 700 DirectShow and 0 any, as the
  // Windows run shows, with 1200 AVFoundation and 200 V4L2.
  EXPECT_THAT(Camera::backends_for(HostSystem::Windows), ElementsAre(1400, 700, 0));
  EXPECT_THAT(Camera::backends_for(HostSystem::MacOS), ElementsAre(1200));
  EXPECT_THAT(Camera::backends_for(HostSystem::Other), ElementsAre(200, 0));
}

TEST(CameraOpen, DeviceWithoutFirstFrameIsReleasedAndNextBackEndTried) {
  auto log = std::make_shared<DeviceLog>();
  testing::internal::CaptureStdout();
  Camera camera(std::nullopt, std::nullopt,
                fake_platform(HostSystem::Windows, fake_devices(log, [](int, int backend) {
                                DeviceSpec spec;
                                // The MSMF device opens but gives no first frame. It is released,
                                // and the search stops at the DirectShow device that delivers.
                                spec.delivers = backend != cv::CAP_MSMF;
                                return spec;
                              })));
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_THAT(log->attempts, ElementsAre(std::pair(0, 1400), std::pair(0, 700)));
  EXPECT_EQ(log->released, 1);
  EXPECT_EQ(out.back(), "Trying camera index=0, backend=700");
  // A second release does nothing, so the count is 2: one from the search and one from here.
  camera.release();
  camera.release();
  EXPECT_EQ(log->released, 2);
}

TEST(CameraOpen, RaisingAttemptIsReportedWithTraceAndSearchGoesOn) {
  auto log = std::make_shared<DeviceLog>();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Camera camera(std::nullopt, std::nullopt,
                fake_platform(HostSystem::Other, fake_devices(log, [](int index, int backend) {
                                // Both back ends of index 0 throw. Each failure is printed with
                                // its message on stdout and a trace on stderr, and the search
                                // moves on to index 1, which opens.
                                if (index == 0) throw std::runtime_error("device busy");
                                return DeviceSpec{};
                              })));
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(out, ElementsAre("Ensuring camera permission", "Camera permission not required",
                               "Opening camera", "Trying camera index=0, backend=200",
                               "Camera open failure for index=0, backend=200: device busy",
                               "Trying camera index=0, backend=0",
                               "Camera open failure for index=0, backend=0: device busy",
                               "Trying camera index=1, backend=200"));
  EXPECT_THAT(err, HasSubstr("runtime_error: device busy"));
}

TEST(CameraOpen, EveryAttemptRaisingGivesAccessErrorCausedByTheLast) {
  auto log = std::make_shared<DeviceLog>();
  int n = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    Camera camera(std::nullopt, std::nullopt,
                  fake_platform(HostSystem::Other, fake_devices(log, [&](int, int) -> DeviceSpec {
                                  // Other hosts try two back ends, so three indexes give six
                                  // failures, and the last one becomes the error's cause.
                                  throw std::runtime_error("failure " + std::to_string(++n));
                                })));
    FAIL() << "no CameraAccessError";
  } catch (const CameraAccessError& e) {
    ASSERT_TRUE(e.cause());
    try {
      std::rethrow_exception(e.cause());
    } catch (const std::runtime_error& cause) {
      EXPECT_STREQ(cause.what(), "failure 6");
    }
  }
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.back(), "CameraAccessError: Unable to access the camera.");
  // Three opening lines, a trying line and a failure line for each of six attempts, and the final
  // error line.
  EXPECT_EQ(out.size(), 3u + 6u * 2u + 1u);
  EXPECT_THAT(err, HasSubstr("failure 6"));
}

TEST(CameraOpen, PropertyFailureIsReportedAndPreflightReadDecides) {
  auto log = std::make_shared<DeviceLog>();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Camera camera(std::nullopt, std::nullopt,
                fake_platform(HostSystem::Other, fake_devices(log, [](int, int backend) {
                                DeviceSpec spec;
                                // Every property set throws, yet it is only reported, without a
                                // trace. The pre-flight read alone decides, so back end 200 is
                                // released and back end 0 is kept.
                                spec.set_throws = true;
                                spec.delivers = backend == 0;
                                return spec;
                              })));
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no trace
  EXPECT_THAT(out, ElementsAre("Ensuring camera permission", "Camera permission not required",
                               "Opening camera", "Trying camera index=0, backend=200",
                               "Failed to set camera properties for index=0, backend=200",
                               "Trying camera index=0, backend=0",
                               "Failed to set camera properties for index=0, backend=0"));
  EXPECT_EQ(log->released, 1);
}

namespace {

// The macOS authorisation as a test double: a fixed status and an answer given
// later on a thread of its own, as the system does.
class FakeAuthorizer : public camera_permission::Authorizer {
 public:
  // requests points into the caller's MacRun and counts each request_access call.
  FakeAuthorizer(camera_permission::AuthorizationStatus status, bool answer, int* requests)
      : status_(status), answer_(answer), requests_(requests) {}
  ~FakeAuthorizer() override {
    if (thread_.joinable()) thread_.join();
  }
  camera_permission::AuthorizationStatus authorization_status() override { return status_; }
  // The answer comes 20 ms later on another thread, so Camera has to wait for it, and the
  // destructor joins that thread.
  void request_access(std::function<void(bool)> handler) override {
    ++*requests_;
    thread_ = std::thread([handler, answer = answer_] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      handler(answer);
    });
  }

 private:
  camera_permission::AuthorizationStatus status_;
  bool answer_;
  int* requests_;
  std::thread thread_;
};

struct MacRun {
  std::vector<std::string> lines;
  bool permission_error = false;
  std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();
  int requests = 0;
};

MacRun run_on_mac(std::optional<camera_permission::AuthorizationStatus> status, bool answer = false) {
  MacRun run;
  CameraPlatform platform =
      fake_platform(HostSystem::MacOS, fake_devices(run.log, [](int, int) { return DeviceSpec{}; }));
  int* requests = &run.requests;
  // A missing status makes the factory give no authorizer, the case where AVFoundation is not
  // available.
  platform.authorizer = [status, answer, requests]() -> std::unique_ptr<camera_permission::Authorizer> {
    if (!status) return nullptr;
    return std::make_unique<FakeAuthorizer>(*status, answer, requests);
  };
  testing::internal::CaptureStdout();
  try {
    Camera camera(std::nullopt, std::nullopt, platform);
  } catch (const CameraPermissionError&) {
    run.permission_error = true;
  }
  run.lines = lines_of(testing::internal::GetCapturedStdout());
  return run;
}

}  // namespace

TEST(CameraPermission, MacUserAsked) {
  using camera_permission::AuthorizationStatus;
  const MacRun refused = run_on_mac(AuthorizationStatus::NotDetermined, false);
  EXPECT_TRUE(refused.permission_error);
  EXPECT_EQ(refused.requests, 1);
  // A refusal prints as False and raises the permission error before any device is opened.
  EXPECT_THAT(refused.lines, ElementsAre("Ensuring camera permission", "Requesting camera access",
                                         "Camera access result: False"));
  EXPECT_TRUE(refused.log->attempts.empty());  // never opened

  const MacRun granted = run_on_mac(AuthorizationStatus::NotDetermined, true);
  EXPECT_FALSE(granted.permission_error);
  EXPECT_THAT(granted.lines, ElementsAre("Ensuring camera permission", "Requesting camera access",
                                         "Camera access result: True", "Opening camera",
                                         "Trying camera index=0, backend=1200"));
}

TEST(CameraPermission, MacDecidedStatuses) {
  using camera_permission::AuthorizationStatus;
  // Decided statuses are never asked about. Denied, Restricted and Unknown fail at once with only
  // the first line printed, while Authorized opens straight away.
  for (auto status : {AuthorizationStatus::Denied, AuthorizationStatus::Restricted,
                      AuthorizationStatus::Unknown}) {
    const MacRun run = run_on_mac(status);
    EXPECT_TRUE(run.permission_error);
    EXPECT_EQ(run.requests, 0);
    EXPECT_THAT(run.lines, ElementsAre("Ensuring camera permission"));
  }
  const MacRun authorized = run_on_mac(AuthorizationStatus::Authorized);
  EXPECT_FALSE(authorized.permission_error);
  EXPECT_EQ(authorized.log->attempts.size(), 1u);
}

TEST(CameraPermission, MacWithoutAvFoundationOpensAsIfGranted) {
  const MacRun run = run_on_mac(std::nullopt);
  EXPECT_FALSE(run.permission_error);
  EXPECT_THAT(run.lines, ElementsAre("Ensuring camera permission", "AVFoundation not available",
                                     "Opening camera", "Trying camera index=0, backend=1200"));
}
