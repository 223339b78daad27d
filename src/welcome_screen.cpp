/*
 * Runs the title screen as a timed state machine. The title's letters fly in from the four edges
 * with staggered starts and an overshooting ease, then fade out. Next, a half-transparent pose
 * outline with an instruction appears and fades, after which a WELCOME_SCREEN_FINISHED event is
 * posted once. start and each transition reset state_start_time, which update measures against.
 * draw composes the current state on an offscreen surface whose alpha carries the fades, then
 * blits that surface onto the screen.
 */
#include "welcome_screen.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "media/time.h"
#include "settings.h"
#include "utils.h"

namespace {

constexpr media::Color LETTER_COLOR{255, 255, 255};
constexpr media::Color INSTRUCTION_COLOR{0, 0, 0};
constexpr media::Color INSTRUCTION_OUTLINE{255, 255, 255};
constexpr const char* INSTRUCTION = "Put yourself in the frame";
constexpr double EDGE_MARGIN = 100.0;
constexpr int LETTER_DELAY_MS = 100;

}  // namespace

// start_time is the ticks at construction plus the delay, not the ticks at start().
Letter::Letter(char character_, const media::Font& font_, media::Vec2 start_pos_,
               media::Vec2 end_pos_, int animation_delay)
    : character(character_),
      font(&font_),
      surface(font_.render(std::string(1, character_), LETTER_COLOR, true)),
      start_pos(start_pos_),
      end_pos(end_pos_),
      current_pos(start_pos_),
      start_time(media::time::get_ticks() + static_cast<std::uint32_t>(animation_delay)) {}

// At progress 0.5, term is -0.5 and the result is 1 - 0.338 + 0.425 = 1.088, so the letter is
// about 9% past its end point before settling back to exactly 1 at progress 1.
double Letter::ease_out_back(double progress) {
  const double c1 = 1.70158;
  const double c3 = c1 + 1;
  const double term = progress - 1;
  return 1 + c3 * std::pow(term, 3) + c1 * std::pow(term, 2);
}

void Letter::update() {
  // Signed: a letter whose delay has not yet passed waits at its start point.
  const std::int64_t elapsed_time =
      static_cast<std::int64_t>(media::time::get_ticks()) - static_cast<std::int64_t>(start_time);
  if (elapsed_time <= 0) return;
  if (elapsed_time < animation_duration) {
    const double eased = ease_out_back(static_cast<double>(elapsed_time) / animation_duration);
    current_pos = start_pos + (end_pos - start_pos) * eased;
  } else {
    current_pos = end_pos;
  }
}

void Letter::draw(media::Surface& screen) const {
  // The glyph is drawn centred on current_pos.
  const media::Rect rect = surface.get_rect_center(current_pos.x, current_pos.y);
  screen.blit(surface, rect.x, rect.y);
}

WelcomeScreen::WelcomeScreen(media::Surface& screen_)
    : screen(screen_),
      screen_width(screen_.width()),
      screen_height(screen_.height()),
      surface(media::Surface::create(screen_width, screen_height)),
      large_font(get_asset_path("assets/font.ttf"), static_cast<int>(288 * settings::UI_SCALE)),
      medium_font(get_asset_path("assets/font.ttf"), static_cast<int>(104 * settings::UI_SCALE)),
      text("WOBBLIX!"),
      welcome_sound(AssetStore::shared().sound("assets/welcome.mp3")) {
  // The flight is timed from construction; the sound was decoded at start-up,
  // so taking it first costs the letters nothing.
  setup_letters();
  const double scale = settings::UI_SCALE;
  // Scale 1.5 gives 3 pixels; scale 0.8 still gives 2.
  const int outline_width = std::max(2, static_cast<int>(2 * scale));
  instruction_text = render_text_with_outline(medium_font, INSTRUCTION, INSTRUCTION_COLOR,
                                              INSTRUCTION_OUTLINE, outline_width);
  pose_image = outline_picture()->copy();
  pose_image.set_alpha(128);
  // The outline sits centred horizontally and a little below the middle: at 1080 high, its centre
  // is at 600. The instruction is centred on it.
  pose_image_rect = pose_image.get_rect_center(screen_width / 2.0, screen_height / 1.8);
  instruction_text_rect =
      instruction_text.get_rect_center(pose_image_rect.centerx(), pose_image_rect.centery());
}

SharedPicture WelcomeScreen::outline_picture() {
  AssetStore& store = AssetStore::shared();
  const SharedPicture loaded = store.picture("assets/pose.png");
  const double scale = settings::UI_SCALE;
  // The scaled size is truncated, so a 500-pixel picture at scale 1.5 becomes 750.
  return store.smoothscaled(loaded, static_cast<int>(loaded->width() * scale),
                            static_cast<int>(loaded->height() * scale));
}

void WelcomeScreen::setup_letters() {
  // Centred by the whole title's width but laid out per character, so kerning
  // inside the title is not reproduced.
  const int text_width = large_font.size(text).first;
  // For example, a 1200-wide title on a 1920-wide screen starts at x 360.
  double x_start = (screen_width - text_width) / 2.0;
  const double y_pos = screen_height / 2.0;
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    const int char_width = large_font.size(std::string(1, c)).first;
    const media::Vec2 end_pos(x_start + char_width / 2.0, y_pos);
    // i % 4 cycles the start edge through left, right, top and bottom. For "WOBBLIX!", n is 8, so
    // letter 5 starts beyond the right edge at 5/8 of the height and leaves 500 ms after
    // construction.
    const double along = static_cast<double>(i) / n;
    media::Vec2 start_pos;
    switch (i % 4) {
      case 0: start_pos = {-EDGE_MARGIN, along * screen_height}; break;
      case 1: start_pos = {screen_width + EDGE_MARGIN, along * screen_height}; break;
      case 2: start_pos = {along * screen_width, -EDGE_MARGIN}; break;
      default: start_pos = {along * screen_width, screen_height + EDGE_MARGIN}; break;
    }
    letters.emplace_back(c, large_font, start_pos, end_pos, i * LETTER_DELAY_MS);
    x_start += char_width;
  }
}

void WelcomeScreen::start() {
  std::cout << "Starting welcome screen" << std::endl;
  state_start_time = media::time::get_ticks();
  welcome_sound.play();
}

int WelcomeScreen::fade_alpha(std::uint32_t elapsed_time) const {
  // Falls linearly: at half of fade_duration, 255 - int(127.5) gives 128.
  return 255 - static_cast<int>(static_cast<double>(elapsed_time) / fade_duration * 255);
}

void WelcomeScreen::enter(WelcomeScreenState next, std::uint32_t now) {
  state = next;
  state_start_time = now;
}

void WelcomeScreen::update() {
  if (state == WelcomeScreenState::FINISHED) return;
  const std::uint32_t current_time = media::time::get_ticks();
  // Unsigned subtraction stays correct if the tick counter wraps between the two readings.
  const std::uint32_t elapsed_time = current_time - state_start_time;
  switch (state) {
    case WelcomeScreenState::ANIMATING_LETTERS:
      if (elapsed_time >= LETTERS_DURATION_MS) enter(WelcomeScreenState::FADING_OUT_LETTERS, current_time);
      break;
    case WelcomeScreenState::FADING_OUT_LETTERS:
      if (elapsed_time < static_cast<std::uint32_t>(fade_duration)) {
        alpha = fade_alpha(elapsed_time);
      } else {
        enter(WelcomeScreenState::SHOWING_INSTRUCTIONS, current_time);
        // Alpha is reset so the instructions first show at full opacity.
        alpha = 255;
      }
      break;
    case WelcomeScreenState::SHOWING_INSTRUCTIONS:
      if (elapsed_time >= static_cast<std::uint32_t>(instruction_screen_duration)) {
        enter(WelcomeScreenState::FADING_OUT_INSTRUCTIONS, current_time);
      }
      break;
    case WelcomeScreenState::FADING_OUT_INSTRUCTIONS:
      if (elapsed_time < static_cast<std::uint32_t>(fade_duration)) {
        alpha = fade_alpha(elapsed_time);
      } else {
        // FINISHED is set in the same step, and update returns at its top from then on, so the
        // event is posted once.
        alpha = 0;
        media::event::Event finished;
        finished.type = WELCOME_SCREEN_FINISHED;
        media::event::post(std::move(finished));
        state = WelcomeScreenState::FINISHED;
      }
      break;
    case WelcomeScreenState::FINISHED:
      break;
  }
  // Letters keep moving during the letter fade, since a late letter may still be in flight.
  if (state == WelcomeScreenState::ANIMATING_LETTERS || state == WelcomeScreenState::FADING_OUT_LETTERS) {
    for (auto& letter : letters) letter.update();
  }
}

void WelcomeScreen::draw() {
  // Clearing to transparent each frame keeps earlier letter positions from trailing.
  surface.fill(media::Color(0, 0, 0, 0));
  switch (state) {
    case WelcomeScreenState::ANIMATING_LETTERS:
      for (const auto& letter : letters) letter.draw(surface);
      break;
    case WelcomeScreenState::FADING_OUT_LETTERS:
      for (const auto& letter : letters) letter.draw(surface);
      // The surface-wide alpha fades everything drawn on it in one step.
      surface.set_alpha(static_cast<std::uint8_t>(alpha));
      break;
    case WelcomeScreenState::SHOWING_INSTRUCTIONS:
    case WelcomeScreenState::FADING_OUT_INSTRUCTIONS:
      surface.blit(pose_image, pose_image_rect.x, pose_image_rect.y);
      surface.blit(instruction_text, instruction_text_rect.x, instruction_text_rect.y);
      surface.set_alpha(static_cast<std::uint8_t>(
          state == WelcomeScreenState::SHOWING_INSTRUCTIONS ? 255 : alpha));
      break;
    case WelcomeScreenState::FINISHED:
      break;
  }
  screen.blit(surface, 0, 0);
}
