// Usage: play_run OUT.png [SEED] [PHOTO.png]
// Plays the scene headless at 1280 x 720 (UI scale 1.0) on a driven clock with
// the game's own assets. A scripted hand touches one dwarf of each kind; the
// bomb-thrower last, once a stone, a painted trail and a bomb are in play. The
// first frame showing all four, a few frames into the explosion, goes to OUT.png
// (over PHOTO.png when given, else over grey). Prints each kind's first spawn
// and first touch.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "asset_store.h"
#include "game_wiring.h"
#include "media/life.h"
#include "media/transform.h"
#include "random.h"
#include "scripted_play.h"
#include "settings.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;
constexpr int MAX_FRAMES = 120 * 60;
constexpr int EXPLOSION_FRAMES = 8;  // let the sparks spread before the shot

void save_png(const media::Surface& surface, const std::string& path) {
  // ARGB8888 words are B, G, R, A bytes in memory.
  const cv::Mat bgra(surface.height(), surface.width(), CV_8UC4,
                     const_cast<std::uint32_t*>(surface.pixels()),
                     static_cast<std::size_t>(surface.pitch_pixels()) * 4);
  cv::Mat bgr;
  cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  if (!cv::imwrite(path, bgr)) throw std::runtime_error("cv::imwrite(" + path + ") failed");
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: play_run OUT.png [SEED] [PHOTO.png]\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2024;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  media::init();
  media::mixer::init(44100, -16, 2, 512);
  media::mixer::set_num_channels(16);
  media::time::use_manual_ticks(0);
  settings::UI_SCALE = 1.0;
  make_real_particle_images();
  load_real_assets();
  random_gen::seed(seed);

  media::Surface photo;
  if (argc > 3) photo = media::transform::smoothscale(media::Surface::load(argv[3]), W, H);
  media::Surface screen = media::Surface::create(W, H);
  // Play starts after the welcome screen, well past the first seconds.
  test_support::ScriptedPlay play(screen, W, H, 20000);
  if (!photo.empty()) {
    play.background = [&](media::Surface& s) { s.blit(photo, 0, 0, media::BlendMode::Copy); };
  }
  play.save_thrower_for_last();

  int together = 0;
  bool saved = false;
  while (play.frames < MAX_FRAMES && !(saved && play.hit.size() == ALL_DWARFS.size())) {
    const auto spawned = play.spawned, hit = play.hit;
    play.frame();
    for (const auto& k : play.spawned) {
      if (!spawned.count(k)) std::printf("frame %5d  spawned %s\n", play.frames, k.c_str());
    }
    for (const auto& k : play.hit) {
      if (!hit.count(k)) std::printf("frame %5d  hit     %s (score %d)\n", play.frames, k.c_str(), play.scene().score);
    }
    together = play.contents().all() ? together + 1 : 0;
    if (!saved && together == EXPLOSION_FRAMES) {
      save_png(screen, out);
      saved = true;
      std::printf("frame %5d  shot    %s (%zu sprites)\n", play.frames, out.c_str(),
                  play.scene().dwarfs.size());
    }
  }
  std::printf("%d frames, %zu of %zu kinds spawned, %zu hit, score %d\n", play.frames,
              play.spawned.size(), ALL_DWARFS.size(), play.hit.size(), play.scene().score);
  AssetStore::shared().clear();
  media::quit();
  return saved && play.hit.size() == ALL_DWARFS.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "play_run: %s\n", e.what());
    return 1;
  }
}
