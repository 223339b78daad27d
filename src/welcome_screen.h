#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "asset_store.h"
#include "media/event.h"
#include "media/font.h"
#include "media/rect.h"
#include "media/sound.h"
#include "media/surface.h"
#include "media/vec2.h"

enum class WelcomeScreenState {
  ANIMATING_LETTERS = 1,
  FADING_OUT_LETTERS = 2,
  SHOWING_INSTRUCTIONS = 3,
  FADING_OUT_INSTRUCTIONS = 4,
  FINISHED = 5,
};

// Posted once when the welcome sequence has played out. Shares its number with
// the play scene's spawn event; the shell reads it only while welcoming.
inline constexpr std::uint32_t WELCOME_SCREEN_FINISHED = media::event::USEREVENT + 1;

// One title character flying from its start point to its place.
class Letter {
 public:
  static constexpr int ANIMATION_DURATION_MS = 1000;

  Letter(char character, const media::Font& font, media::Vec2 start_pos, media::Vec2 end_pos,
         int animation_delay);

  void update();
  void draw(media::Surface& screen) const;

  // Ease-out with overshoot: 0 at 0, 1 at 1, peaking near 1.1 at 0.58.
  static double ease_out_back(double progress);

  char character;
  const media::Font* font;
  media::Surface surface;
  media::Vec2 start_pos;
  media::Vec2 end_pos;
  media::Vec2 current_pos;
  int animation_duration = ANIMATION_DURATION_MS;
  std::uint32_t start_time;
};

// The first scene: the title flies in, fades, then the instruction over the body
// outline shows and fades; finally WELCOME_SCREEN_FINISHED is posted once.
class WelcomeScreen {
 public:
  static constexpr int LETTERS_DURATION_MS = 4000;

  // Reads UI_SCALE; loads font.ttf and takes welcome.mp3 and pose.png from the
  // asset store.
  explicit WelcomeScreen(media::Surface& screen);

  // The body outline pose.png scaled by UI_SCALE, before its alpha is set.
  static SharedPicture outline_picture();

  void setup_letters();
  void start();
  void update();
  void draw();

  media::Surface& screen;
  int screen_width;
  int screen_height;
  media::Surface surface;  // the overlay, faded as a whole
  media::Font large_font;
  media::Font medium_font;
  std::string text;
  std::vector<Letter> letters;
  media::Sound welcome_sound;
  media::Surface instruction_text;
  media::Surface pose_image;
  media::Rect pose_image_rect;
  media::Rect instruction_text_rect;
  WelcomeScreenState state = WelcomeScreenState::ANIMATING_LETTERS;
  std::uint32_t state_start_time = 0;
  int alpha = 255;
  int fade_duration = 500;
  int instruction_screen_duration = 7000;

 private:
  int fade_alpha(std::uint32_t elapsed_time) const;
  void enter(WelcomeScreenState next, std::uint32_t now);
};
