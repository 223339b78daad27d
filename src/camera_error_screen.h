#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host_system.h"
#include "media/font.h"
#include "media/surface.h"

// What the error page does to the world outside its window. Tests replace these.
struct ErrorPageHooks {
  HostSystem system = build_host_system();
  // Ends the process with `status`. A replacement may throw instead of returning.
  std::function<void(int status)> exit_process;
  // Starts a program (argv[0] looked up on PATH) without a shell and does not wait.
  std::function<void(const std::vector<std::string>& argv)> start_process;
};

// Starts argv as a child process without a shell; throws std::system_error.
void start_detached_process(const std::vector<std::string>& argv);

// The full-screen page shown instead of the game when the camera cannot be used.
// It counts down and ends the process: 0 when dismissed, 1 when time runs out.
class CameraErrorScreen {
 public:
  static constexpr const char* PRIVACY_SETTINGS_URL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy";

  // Initialises the media layer and opens its own window at the desktop's size.
  explicit CameraErrorScreen(ErrorPageHooks hooks = {});

  [[noreturn]] void show_permission_error();
  [[noreturn]] void show_access_error();
  [[noreturn]] void show_timed_message_then_quit(const std::vector<std::string>& info_lines,
                                                 const std::optional<std::string>& countdown_label =
                                                     std::nullopt,
                                                 int duration_ms = 10000);

  std::vector<std::string> get_camera_permission_message() const;
  std::vector<std::string> get_camera_access_message() const;
  // Never throws: a failure is reported and the page goes on.
  void open_privacy_settings();

  // Whole seconds left, rounded up, never below 0.
  static int remaining_seconds(int duration_ms, std::int64_t elapsed_ms);

  int screen_width() const { return screen_width_; }
  int screen_height() const { return screen_height_; }

 private:
  void draw_page(const std::vector<std::string>& lines);
  [[noreturn]] void end_process(int status);

  ErrorPageHooks hooks_;
  media::Surface* screen_ = nullptr;
  int screen_width_ = 0;
  int screen_height_ = 0;
  std::optional<media::Font> font_;
};
