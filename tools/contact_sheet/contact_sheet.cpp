// Usage: contact_sheet OUT.png PHOTO.png
// Lays the game's assets out as a player meets them, at a 1280 by 720 window
// (UI scale 0.75): the instruction page over the photo, the title, and every
// sprite picture at 150 px, each panel over the same photo.
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "media/font.h"
#include "media/life.h"
#include "media/surface.h"
#include "media/transform.h"
#include "utils.h"

namespace {

constexpr int WIDTH = 1280;
constexpr double UI_SCALE = 0.75;

// The photo scaled to cover the area and cropped to it, as the camera picture fills the window.
void draw_photo(media::Surface& sheet, const media::Surface& photo, const media::Rect& area) {
  const double k = std::max(double(area.w) / photo.width(), double(area.h) / photo.height());
  const int w = int(photo.width() * k + 0.5), h = int(photo.height() * k + 0.5);
  media::Surface big = media::transform::smoothscale(photo, w, h);
  media::Rect src{(w - area.w) / 2, (h - area.h) / 2, area.w, area.h};
  sheet.blit(big, area.x, area.y, src, media::BlendMode::Copy);
}

void draw_centred(media::Surface& sheet, const media::Surface& pic, double cx, double cy) {
  const media::Rect r = pic.get_rect_center(cx, cy);
  sheet.blit(pic, r.x, r.y);
}

// The instruction page: body outline at half transparency, outlined text on it.
void draw_instructions(media::Surface& sheet, const media::Surface& photo) {
  draw_photo(sheet, photo, {0, 0, WIDTH, 720});
  media::Surface pose = media::Surface::load(get_asset_path("pose.png"));
  pose = media::transform::smoothscale(pose, int(pose.width() * UI_SCALE), int(pose.height() * UI_SCALE));
  pose.set_alpha(128);
  draw_centred(sheet, pose, WIDTH / 2.0, 720 / 1.8);
  media::Font medium(get_asset_path("font.ttf"), int(104 * UI_SCALE));
  const int outline = std::max(2, int(2 * UI_SCALE));
  media::Surface text = render_text_with_outline(medium, "Put yourself in the frame", {0, 0, 0},
                                                 {255, 255, 255}, outline);
  draw_centred(sheet, text, WIDTH / 2.0, 720 / 1.8);
}

// The title as the welcome screen sets it: white letters side by side.
void draw_title(media::Surface& sheet, const media::Surface& photo, int top) {
  draw_photo(sheet, photo, {0, top, WIDTH, 300});
  media::Font large(get_asset_path("font.ttf"), int(288 * UI_SCALE));
  const std::string title = "WOBBLIX!";
  double x = (WIDTH - large.size(title).first) / 2.0;
  for (char c : title) {
    const std::string letter(1, c);
    const int w = large.size(letter).first;
    draw_centred(sheet, large.render(letter, {255, 255, 255}), x + w / 2.0, top + 150);
    x += w;
  }
}

void draw_sprites(media::Surface& sheet, const media::Surface& photo, int top) {
  const std::vector<std::string> names = {
      "dwarf2.png",          "bouncy_dwarf.png",    "exploding_dwarf.png", "joker_dwarf.png",
      "rock_dwarf.png",      "shrinking_dwarf.png", "trickster_dwarf.png", "unicorn_dwarf.png",
      "bomb.png",            "rock.png"};
  draw_photo(sheet, photo, {0, top, WIDTH, 400});
  for (std::size_t i = 0; i < names.size(); ++i) {
    media::Surface pic = media::Surface::load(get_asset_path(names[i]));
    pic = media::transform::smoothscale(pic, 150, 150);
    const double cx = 128 + 256.0 * (i % 5);
    const double cy = top + 100 + 200.0 * (i / 5);
    draw_centred(sheet, pic, cx, cy);
  }
}

void save_png(media::Surface& sheet, const std::string& path) {
  // ARGB8888 words are B, G, R, A bytes in memory on the little-endian targets we build for.
  cv::Mat bgra(sheet.height(), sheet.width(), CV_8UC4, sheet.pixels(),
               std::size_t(sheet.pitch_pixels()) * 4);
  if (!cv::imwrite(path, bgra)) throw std::runtime_error("cv::imwrite(" + path + ") failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT.png PHOTO.png\n", argv[0]);
    return 2;
  }
  try {
    media::init();
    media::Surface photo = media::Surface::load(argv[2]);
    media::Surface sheet = media::Surface::create(WIDTH, 720 + 300 + 400);
    draw_instructions(sheet, photo);
    draw_title(sheet, photo, 720);
    draw_sprites(sheet, photo, 1020);
    save_png(sheet, argv[1]);
    media::quit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "contact_sheet: %s\n", e.what());
    return 1;
  }
  return 0;
}
