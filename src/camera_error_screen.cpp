/*
 * Shows a full-screen page saying why the camera cannot be used, counts down, and then ends the
 * process. The constructor starts the media layer and opens the display, so it must run before any
 * show_ call. Each show_ call loops until the timeout or a quit, Escape or Q event, and it does
 * not return unless an exit hook throws. Exiting and starting processes go through ErrorPageHooks,
 * which default to std::exit and posix_spawnp. Before its page, the permission error tries to open
 * the system privacy settings, and a failure there is only logged.
 */
#include "camera_error_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "error_trace.h"
#include "media/display.h"
#include "media/event.h"
#include "media/life.h"
#include "media/time.h"

#if !defined(_WIN32)
#include <spawn.h>
#include <sys/types.h>
extern char** environ;
#endif

namespace {

constexpr media::Color PAGE_COLOR{255, 255, 255};
constexpr media::Color TEXT_COLOR{0, 0, 0};
constexpr int FONT_SIZE = 36;
constexpr int LINE_OFFSET = 20;  // the first line stands this much higher per line
constexpr int LINE_GAP = 8;
constexpr int FRAME_WAIT_MS = 100;

}  // namespace

void start_detached_process(const std::vector<std::string>& argv) {
#if defined(_WIN32)
  throw std::system_error(std::make_error_code(std::errc::function_not_supported),
                          "start_detached_process");
#else
  if (argv.empty()) throw std::invalid_argument("start_detached_process: no program given");
  // posix_spawnp takes a null-terminated array of non-const char pointers; the strings stay owned
  // by argv, which lives until the call returns.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The pid is discarded and the child is never waited for. posix_spawnp returns its error number
  // rather than setting errno.
  const int err = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (err != 0) {
    throw std::system_error(err, std::generic_category(), "posix_spawnp(" + argv[0] + ")");
  }
#endif
}

CameraErrorScreen::CameraErrorScreen(ErrorPageHooks hooks) : hooks_(std::move(hooks)) {
  // Empty hooks get the real behaviour, so a caller can replace only the hooks it needs.
  if (!hooks_.exit_process) hooks_.exit_process = [](int status) { std::exit(status); };
  if (!hooks_.start_process) hooks_.start_process = start_detached_process;
  media::init();
  // The page is laid out from the size the surface actually has, which is read back just below.
  screen_ = &media::display::set_mode(0, 0, media::display::FULLSCREEN | media::display::DOUBLEBUF);
  screen_width_ = screen_->width();
  screen_height_ = screen_->height();
  media::display::set_caption("Wobblix - Camera Error");
  font_.emplace(media::Font::default_font(FONT_SIZE));
}

void CameraErrorScreen::show_permission_error() {
  std::cout << "Showing permission error" << std::endl;
  open_privacy_settings();
  show_timed_message_then_quit(get_camera_permission_message(), "Quitting in");
}

void CameraErrorScreen::show_access_error() {
  std::cout << "Showing access error" << std::endl;
  show_timed_message_then_quit(get_camera_access_message(), "Quitting in");
}

int CameraErrorScreen::remaining_seconds(int duration_ms, std::int64_t elapsed_ms) {
  const std::int64_t left = std::max<std::int64_t>(0, duration_ms - elapsed_ms);
  // Rounds up, so 10000 ms with 2500 elapsed gives 7500, then 8499 / 1000 = 8. Elapsed time past
  // the duration is clamped to 0.
  return static_cast<int>((left + 999) / 1000);
}

void CameraErrorScreen::show_timed_message_then_quit(const std::vector<std::string>& info_lines,
                                                     const std::optional<std::string>& countdown_label,
                                                     int duration_ms) {
  const std::uint32_t start_wait = media::time::get_ticks();
  auto elapsed = [&] { return static_cast<std::int64_t>(media::time::get_ticks() - start_wait); };
  // Events are drained on every pass to catch a quit or dismiss key, and the page is redrawn about
  // every 100 ms.
  while (elapsed() < duration_ms) {
    for (const auto& event : media::event::get()) {
      const bool dismiss_key = event.type == media::event::KEYDOWN &&
                               (event.key == media::event::K_ESCAPE || event.key == media::event::K_q);
      if (event.type == media::event::QUIT || dismiss_key) end_process(0);
    }
    // The countdown line goes onto a fresh copy on each pass, so the caller's lines never grow.
    std::vector<std::string> lines = info_lines;
    if (countdown_label && !countdown_label->empty()) {
      lines.push_back(*countdown_label + " " + std::to_string(remaining_seconds(duration_ms, elapsed())) +
                      "s");
    }
    draw_page(lines);
    media::display::flip();
    media::time::wait(FRAME_WAIT_MS);
  }
  // Running out of time exits with status 1, and a dismissal by the user exits with 0.
  end_process(1);
}

void CameraErrorScreen::draw_page(const std::vector<std::string>& lines) {
  screen_->fill(PAGE_COLOR);
  // y is the centre of the first line, raised by LINE_OFFSET per line: 3 lines on a screen 1080
  // high start at 540 - 60 = 480.
  int y = screen_height_ / 2 - static_cast<int>(lines.size()) * LINE_OFFSET;
  for (const auto& line : lines) {
    media::Surface text = font_->render(line, TEXT_COLOR, true);
    const media::Rect rect = text.get_rect_center(screen_width_ / 2, y);
    screen_->blit(text, rect.x, rect.y);
    // The next line's centre moves down by this line's height plus LINE_GAP.
    y += rect.h + LINE_GAP;
  }
}

void CameraErrorScreen::end_process(int status) {
  font_.reset();  // fonts go before the font module does
  media::quit();
  // The hook runs first, and std::exit follows in case a replaced hook returns, so this call never
  // comes back.
  hooks_.exit_process(status);
  std::exit(status);
}

std::vector<std::string> CameraErrorScreen::get_camera_permission_message() const {
  return {"Camera permission is required to play.",
          "Open System Settings -> Privacy & Security -> Camera",
          "Enable camera access for Wobblix, then relaunch the game."};
}

std::vector<std::string> CameraErrorScreen::get_camera_access_message() const {
  // Only Windows gets its own settings path; every other system gets the generic text.
  if (hooks_.system == HostSystem::Windows) {
    return {"Unable to access the camera.", "Ensure the camera is not in use by another app.",
            "Windows: Settings -> Privacy & security -> Camera",
            "Enable camera access for apps, then relaunch Wobblix."};
  }
  return {"Unable to access the camera.", "If you just enabled access, relaunch the app.",
          "Otherwise, enable it in System Settings -> Privacy & Security -> Camera."};
}

void CameraErrorScreen::open_privacy_settings() {
  std::cout << "Opening privacy settings" << std::endl;
  // A failure to open the settings is logged, and the error page is still shown afterwards.
  try {
    hooks_.start_process({"open", PRIVACY_SETTINGS_URL});
  } catch (const std::exception& e) {
    std::cout << "Failed to open privacy settings: " << e.what() << std::endl;
    print_trace(std::cerr, e);
  }
}
