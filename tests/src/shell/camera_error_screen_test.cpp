/*
 * Tests the page that reports a camera problem and counts down before closing. Hooks stand in for
 * ending the process and for starting the settings program, and a manual clock lets a ten-second
 * run finish at once. The show helper records one page's exit status, the time that passed and its
 * printed lines.
 */
#include "camera_error_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "media/event.h"
#include "media/life.h"
#include "media/time.h"
#include "shell_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Thrown by the exit hook in place of ending the test process.
struct PageExit {
  int status;
};

struct PageRun {
  // Stays -1 when the page returns without calling the exit hook.
  int status = -1;
  std::uint32_t elapsed_ms = 0;
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> started;
};

// Shows a page under the test clock with `queued` events waiting.
PageRun show(HostSystem system, bool permission, std::vector<media::event::Event> queued = {},
             bool spawn_fails = false) {
  PageRun run;
  ErrorPageHooks hooks;
  hooks.system = system;
  hooks.exit_process = [](int status) { throw PageExit{status}; };
  hooks.start_process = [&](const std::vector<std::string>& argv) {
    run.started.push_back(argv);
    if (spawn_fails) throw std::runtime_error("no such program");
  };
  // Manual ticks start at 5000, so elapsed_ms is the clock's advance over the page's life. Real
  // ticks are restored before returning.
  media::time::use_manual_ticks(5000);
  testing::internal::CaptureStdout();
  // Standard error is captured only to keep it off the console, and is then discarded.
  testing::internal::CaptureStderr();
  try {
    CameraErrorScreen page(hooks);
    for (auto& event : queued) media::event::post(std::move(event));
    if (permission) {
      page.show_permission_error();
    } else {
      page.show_access_error();
    }
  } catch (const PageExit& exit) {
    run.status = exit.status;
  }
  run.elapsed_ms = media::time::get_ticks() - 5000;
  run.lines = shell_test::lines_of(testing::internal::GetCapturedStdout());
  testing::internal::GetCapturedStderr();
  media::time::use_real_ticks();
  return run;
}

media::event::Event key(int code) {
  media::event::Event event;
  event.type = media::event::KEYDOWN;
  event.key = code;
  return event;
}

}  // namespace

TEST(CameraErrorPage, CountdownRoundsUpToWholeSeconds) {
  // Remaining time is rounded up: after 999 ms, 9001 ms are left, shown as 10, and after 1000 ms
  // exactly 9. At or past 10000 the count is 0, never negative.
  const std::pair<int, int> cases[] = {{0, 10},    {999, 10}, {1000, 9}, {8999, 2},
                                       {9000, 1},  {9999, 1}, {10000, 0}, {10100, 0}};
  for (const auto& [elapsed, seconds] : cases) {
    EXPECT_EQ(CameraErrorScreen::remaining_seconds(10000, elapsed), seconds) << elapsed << " ms";
  }
}

TEST(CameraErrorPage, TimesOutWithStatusOneAfterTenSeconds) {
  const PageRun run = show(HostSystem::Other, false);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.elapsed_ms, 10000u);  // a hundred frames of 100 ms
  EXPECT_THAT(run.lines, ElementsAre("Showing access error"));
  // The page has shut media down by the time the exit hook ends it.
  EXPECT_FALSE(media::is_initialized());
}

TEST(CameraErrorPage, EscapeQOrCloseDismissWithStatusZero) {
  media::event::Event quit;
  quit.type = media::event::QUIT;
  for (auto dismiss : {key(media::event::K_ESCAPE), key(media::event::K_q), quit}) {
    // Another key first is ignored; events behind the dismissal do not matter.
    const PageRun run = show(HostSystem::Other, false, {key('a'), dismiss, key('a')});
    EXPECT_EQ(run.status, 0);
    // Zero elapsed time: the dismissal is handled before the clock advances at all.
    EXPECT_EQ(run.elapsed_ms, 0u);
  }
  // A key other than the dismissing ones does nothing, so the page runs out its time.
  const PageRun other_key = show(HostSystem::Other, false, {key('x')});
  EXPECT_EQ(other_key.status, 1);
}

TEST(CameraErrorPage, MessagesPerSystem) {
  ErrorPageHooks windows;
  windows.system = HostSystem::Windows;
  ErrorPageHooks other;
  other.system = HostSystem::Other;
  CameraErrorScreen windows_page(windows);
  EXPECT_THAT(windows_page.get_camera_access_message(),
              ElementsAre("Unable to access the camera.",
                          "Ensure the camera is not in use by another app.",
                          "Windows: Settings -> Privacy & security -> Camera",
                          "Enable camera access for apps, then relaunch Wobblix."));
  CameraErrorScreen other_page(other);
  EXPECT_THAT(other_page.get_camera_access_message(),
              ElementsAre("Unable to access the camera.",
                          "If you just enabled access, relaunch the app.",
                          "Otherwise, enable it in System Settings -> Privacy & Security -> Camera."));
  EXPECT_THAT(other_page.get_camera_permission_message(),
              ElementsAre("Camera permission is required to play.",
                          "Open System Settings -> Privacy & Security -> Camera",
                          "Enable camera access for Wobblix, then relaunch the game."));
  media::quit();
}

TEST(CameraErrorPage, PermissionPageOpensPrivacySettingsWithoutShell) {
  const PageRun run = show(HostSystem::MacOS, true, {key(media::event::K_ESCAPE)});
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.started.size(), 1u);
  // The argument list goes to start_process as the program and the URL, with no shell between
  // them.
  EXPECT_THAT(run.started[0], ElementsAre("open", CameraErrorScreen::PRIVACY_SETTINGS_URL));
  EXPECT_THAT(run.lines, ElementsAre("Showing permission error", "Opening privacy settings"));
}

TEST(CameraErrorPage, FailingSettingsCommandStillShowsThePage) {
  // The spawn hook throws: the error is printed and the page still counts down to exit status 1.
  const PageRun run = show(HostSystem::MacOS, true, {}, true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.elapsed_ms, 10000u);
  EXPECT_THAT(run.lines, ElementsAre("Showing permission error", "Opening privacy settings",
                                     "Failed to open privacy settings: no such program"));
}

TEST(CameraErrorPage, RealSpawnStartsAProgramAndReportsAMissingOne) {
  // Uses the real spawner. A program that exists starts, an unknown name raises std::system_error,
  // and an empty argument list raises std::invalid_argument.
  EXPECT_NO_THROW(start_detached_process({"true"}));
  EXPECT_THROW(start_detached_process({"wobblix-no-such-program"}), std::system_error);
  EXPECT_THROW(start_detached_process({}), std::invalid_argument);
}
