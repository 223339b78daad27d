/*
 * Tests the welcome scene: the letters' easing curve, one letter's flight, where the letters and
 * the instruction are placed, the timed phases with their fades and single finished event, letters
 * freezing once the instruction shows, and drawing over a camera picture. Every test runs on a
 * manual clock that starts at T0, with UI scale 0.75 and a 1280 x 720 surface. update_at sets the
 * tick and then updates, so each phase boundary can be hit to the millisecond.
 */
#include "welcome_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "media/event.h"
#include "media/life.h"
#include "media/time.h"
#include "settings.h"
#include "shell_fixture.h"

namespace {

constexpr std::uint32_t T0 = 10000;  // construction and start time of every scene

class WelcomeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media::init();
    // The mixer is opened only when it is not open already. The event queue is cleared so that
    // finished_events counts only this test's events.
    if (!media::mixer::is_open()) media::mixer::init(44100, -16, 2, 512);
    media::event::clear();
    media::time::use_manual_ticks(T0);
    // At this scale the 200 x 400 body outline from the fixture assets becomes 150 x 300.
    settings::UI_SCALE = 0.75;
    screen = media::Surface::create(1280, 720);
  }
  void TearDown() override {
    test_support::stop_all_channels();
    media::time::use_real_ticks();
    settings::UI_SCALE = 1.0;
  }

  // Updates at the given absolute tick.
  void update_at(WelcomeScreen& scene, std::uint32_t tick) {
    media::time::set_manual_ticks(tick);
    scene.update();
  }

  static int finished_events() {
    int count = 0;
    // A match adds 1 and any other event adds 0.
    for (const auto& event : media::event::get()) count += event.type == WELCOME_SCREEN_FINISHED;
    return count;
  }

  test_support::FixtureAssets assets;
  media::Surface screen;
};

}  // namespace

// The curve starts at 0, peaks above 1 at about 0.58, and comes back to exactly 1 at progress 1.
TEST(LetterFlight, EaseOutBackSamples) {
  const std::pair<double, double> samples[] = {
      {0.0, 0.0}, {0.1, 0.409}, {0.2, 0.706}, {0.4, 1.029}, {0.5, 1.088}, {0.8, 1.046}, {1.0, 1.0}};
  for (const auto& [progress, eased] : samples) {
    EXPECT_NEAR(Letter::ease_out_back(progress), eased, 0.0005) << progress;
  }
  EXPECT_NEAR(Letter::ease_out_back(0.58), 1.1000, 0.0005);  // the overshoot
}

TEST_F(WelcomeScreenTest, LetterWaitsFliesOvershootsAndLands) {
  media::Font font((assets.assets() / "font.ttf").string(), 40);
  Letter moving('W', font, {0, 0}, {1000, 500}, 200);
  EXPECT_EQ(moving.start_time, T0 + 200);
  // The flight takes 1000 ms after the 200 ms delay. At T0 + 700 the progress is 500 / 1000 = 0.5,
  // which eases to about 1.0877 as in the samples above. At T0 + 780 it is 0.58, the overshoot
  // peak.
  const std::pair<std::uint32_t, double> path[] = {
      {T0 + 100, 0.0},      // delay not over
      {T0 + 200, 0.0},      // exactly at its start time
      {T0 + 700, 1.0876975},  // 500 ms into the flight
      {T0 + 780, 1.1000041},  // a tenth past the end point
      {T0 + 1200, 1.0},     // landed exactly
      {T0 + 5000, 1.0},
  };
  for (const auto& [tick, fraction] : path) {
    media::time::set_manual_ticks(tick);
    moving.update();
    EXPECT_NEAR(moving.current_pos.x, 1000 * fraction, 0.01) << tick;
    EXPECT_NEAR(moving.current_pos.y, 500 * fraction, 0.01) << tick;
  }
  // Once landed the position is exact, not just near.
  EXPECT_EQ(moving.current_pos, media::Vec2(1000, 500));
}

TEST_F(WelcomeScreenTest, LettersStartOutsideEdgesAndEndInARow) {
  WelcomeScreen scene(screen);
  ASSERT_EQ(scene.letters.size(), 8u);
  const double n = 8;
  // Starting edges go in turn left, right, top, bottom, 100 px outside the window. Letter i sits
  // at i / 8 along its edge, so letter 4 is on the left again at 4 / 8 * 720.
  EXPECT_EQ(scene.letters[0].start_pos, media::Vec2(-100, 0));
  EXPECT_EQ(scene.letters[1].start_pos, media::Vec2(1380, 720 / n));
  EXPECT_EQ(scene.letters[2].start_pos, media::Vec2(2 / n * 1280, -100));
  EXPECT_EQ(scene.letters[3].start_pos, media::Vec2(3 / n * 1280, 820));
  EXPECT_EQ(scene.letters[4].start_pos, media::Vec2(-100, 4 / n * 720));
  // The title is centred across 1280 px. Each letter ends at the middle of its own glyph, laid out
  // side by side on y = 360, and starts 100 ms after the one before.
  const int title_width = scene.large_font.size("WOBBLIX!").first;
  double x = (1280 - title_width) / 2.0;
  for (std::size_t i = 0; i < scene.letters.size(); ++i) {
    const int w = scene.large_font.size(std::string(1, scene.text[i])).first;
    EXPECT_DOUBLE_EQ(scene.letters[i].end_pos.x, x + w / 2.0) << i;
    EXPECT_DOUBLE_EQ(scene.letters[i].end_pos.y, 360.0);
    EXPECT_EQ(scene.letters[i].start_time, T0 + 100 * i);
    x += w;
  }
  // The instruction sits over the middle of the body outline, a little below the window's middle.
  EXPECT_EQ(scene.pose_image_rect.center(), std::make_pair(640, 400));
  EXPECT_EQ(scene.instruction_text_rect.center(), scene.pose_image_rect.center());
  EXPECT_EQ(scene.pose_image.size(), std::make_pair(150, 300));  // 200 x 400 at 0.75
  EXPECT_EQ(scene.pose_image.get_alpha(), std::optional<std::uint8_t>(128));
}

TEST_F(WelcomeScreenTest, PhasesFadesAndOneFinishedEvent) {
  WelcomeScreen scene(screen);
  testing::internal::CaptureStdout();
  scene.start();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Starting welcome screen\n");
  EXPECT_TRUE(test_support::is_playing(scene.welcome_sound));

  update_at(scene, T0 + 3999);
  EXPECT_EQ(scene.state, WelcomeScreenState::ANIMATING_LETTERS);
  update_at(scene, T0 + 4010);  // one frame late: the next phase counts from here
  EXPECT_EQ(scene.state, WelcomeScreenState::FADING_OUT_LETTERS);
  const std::uint32_t fade = T0 + 4010;
  // The letters fade from 255 at the start of the phase to 128 halfway through and 1 just before
  // the 500 ms are up.
  const std::pair<std::uint32_t, int> alphas[] = {{0, 255}, {250, 128}, {499, 1}};
  for (const auto& [at, alpha] : alphas) {
    update_at(scene, fade + at);
    EXPECT_EQ(scene.state, WelcomeScreenState::FADING_OUT_LETTERS);
    EXPECT_EQ(scene.alpha, alpha) << at;
  }
  // At 500 ms the instruction phase starts at full alpha, and its 7000 ms count from this tick.
  update_at(scene, fade + 500);
  EXPECT_EQ(scene.state, WelcomeScreenState::SHOWING_INSTRUCTIONS);
  EXPECT_EQ(scene.alpha, 255);

  const std::uint32_t shown = fade + 500;
  update_at(scene, shown + 6999);
  EXPECT_EQ(scene.state, WelcomeScreenState::SHOWING_INSTRUCTIONS);
  update_at(scene, shown + 7000);
  EXPECT_EQ(scene.state, WelcomeScreenState::FADING_OUT_INSTRUCTIONS);
  update_at(scene, shown + 7000 + 250);
  EXPECT_EQ(scene.alpha, 128);
  // No finished event is posted while the instruction is still fading.
  EXPECT_EQ(finished_events(), 0);
  update_at(scene, shown + 7000 + 500);
  EXPECT_EQ(scene.state, WelcomeScreenState::FINISHED);
  EXPECT_EQ(scene.alpha, 0);
  // Five more updates, a second apart, must not post the event again.
  for (int i = 1; i <= 5; ++i) update_at(scene, shown + 7500 + 1000 * i);
  EXPECT_EQ(finished_events(), 1);
  EXPECT_EQ(scene.state, WelcomeScreenState::FINISHED);
}

TEST_F(WelcomeScreenTest, LettersStopOnceTheInstructionShows) {
  WelcomeScreen scene(screen);
  scene.start();
  update_at(scene, T0 + 150);  // letter 0 in flight
  const media::Vec2 early = scene.letters[0].current_pos;
  EXPECT_NE(early, scene.letters[0].start_pos);
  update_at(scene, T0 + 4000);
  update_at(scene, T0 + 4500);
  EXPECT_EQ(scene.state, WelcomeScreenState::SHOWING_INSTRUCTIONS);
  // Letter 7 would still be in flight had it been updated by a pass at 150 ms only.
  scene.letters[7].current_pos = {1, 1};
  update_at(scene, T0 + 5000);
  EXPECT_EQ(scene.letters[7].current_pos, media::Vec2(1, 1));
}

TEST_F(WelcomeScreenTest, DrawsOverTheCameraPictureAndNothingWhenFinished) {
  WelcomeScreen scene(screen);
  scene.start();
  const media::Color camera{30, 60, 90};
  // Instruction page: the half-transparent outline shows over the camera picture
  // above the text.
  update_at(scene, T0 + 4000);
  update_at(scene, T0 + 4500);
  screen.fill(camera);
  scene.draw();
  // The probe sits on the outline's centre line, 60 px below its top, where the outline covers the
  // camera picture.
  const int probe_x = scene.pose_image_rect.centerx();
  const int probe_y = scene.pose_image_rect.y + 60;
  const media::Color shown = screen.get_at(probe_x, probe_y);
  EXPECT_NE(shown, camera);
  EXPECT_GT(shown.g, camera.g);  // the outline is green at half strength
  EXPECT_LT(shown.g, 160);

  // Once finished, draw leaves the whole picture as it was, both at the probe and at the window's
  // middle.
  update_at(scene, T0 + 11500);
  update_at(scene, T0 + 12000);
  ASSERT_EQ(scene.state, WelcomeScreenState::FINISHED);
  screen.fill(camera);
  scene.draw();
  EXPECT_EQ(screen.get_at(probe_x, probe_y), camera);
  EXPECT_EQ(screen.get_at(640, 360), camera);
}
