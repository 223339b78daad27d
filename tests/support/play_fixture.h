#pragma once
// Shared by the shell and play tests: a throw-away assets folder holding every
// file of the game (generated pictures, silent sounds, a font), and for the
// play tests the media layer brought up once per test program (dummy drivers,
// a real mixer).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "media/life.h"
#include "media/sound.h"
#include "asset_store.h"
#include "game_wiring.h"
#include "media/time.h"
#include "asset_files.h"
#include "utils.h"

namespace test_support {

// Brings the media layer and the mixer up once; the particle images too, so
// bursts can be updated and drawn.
inline void init_media() {
  static const bool done = [] {
    media::init();
    if (!media::mixer::is_open()) media::mixer::init(22050, -16, 2, 512);
    media::mixer::set_num_channels(16);
    make_real_particle_images();
    return true;
  }();
  (void)done;
}

// Whether some mixing channel is playing `sound` right now.
inline bool is_playing(const media::Sound& sound) {
  for (int i = 0; i < media::mixer::get_num_channels(); ++i) {
    media::Channel channel(i);
    if (channel.get_busy() && channel.get_sound() == &sound) return true;
  }
  return false;
}

inline void stop_all_channels() {
  for (int i = 0; i < media::mixer::get_num_channels(); ++i) media::Channel(i).stop();
}

// PNG of `width` x `height`: a filled ellipse of `bgr` with a dark rim on a
// transparent ground, so sprites are visible and their outline shows.
inline void write_picture(const std::filesystem::path& path, int width, int height,
                          cv::Scalar bgr) {
  cv::Mat img(height, width, CV_8UC4, cv::Scalar(0, 0, 0, 0));
  const cv::Point c(width / 2, height / 2);
  const cv::Size axes(std::max(1, width / 2 - 2), std::max(1, height / 2 - 2));
  cv::ellipse(img, c, axes, 0, 0, 360, cv::Scalar(bgr[0], bgr[1], bgr[2], 255), cv::FILLED);
  cv::ellipse(img, c, axes, 0, 0, 360, cv::Scalar(20, 20, 20, 255), std::max(1, width / 40));
  if (!cv::imwrite(path.string(), img)) throw std::runtime_error("imwrite(" + path.string() + ")");
}

// A silent MP3 of the given length.
inline void write_sound(const std::filesystem::path& path, int milliseconds) {
  write_silent_mp3(path, milliseconds / 1000.0);
}

// A temporary folder whose `assets` holds every picture and sound of the game
// (sprite pictures 64 x 64 unless rewritten, the body outline 200 x 400) and a
// TrueType font; the asset path points at it while the object lives. Needs no
// media layer; the asset store is emptied when it goes, so no test sees
// another's files.
class FixtureAssets {
 public:
  static constexpr int kSoundMs = 3000;  // long enough to still play when checked

  FixtureAssets() {
    static std::mt19937_64 names(std::random_device{}());
    root_ = std::filesystem::temp_directory_path() / ("wobblix-assets-" + std::to_string(names()));
    std::filesystem::create_directories(assets());
    int i = 0;
    for (const char* name :
         {"dwarf2.png", "bomb.png", "bouncy_dwarf.png", "joker_dwarf.png", "shrinking_dwarf.png",
          "rock_dwarf.png", "rock.png", "trickster_dwarf.png", "exploding_dwarf.png",
          "unicorn_dwarf.png"}) {
      const cv::Scalar bgr((i * 97) % 256, (80 + i * 53) % 256, (200 + i * 31) % 256);
      write_picture(assets() / name, 64, 64, bgr);
      ++i;
    }
    write_picture(assets() / "pose.png", 200, 400, cv::Scalar(40, 160, 40));
    for (const char* name :
         {"dwarf.mp3", "bomb-explosion.mp3", "bouncy_dwarf-bounce.mp3", "joker_dwarf-laught.mp3",
          "rock-punch.mp3", "rock-destroy.mp3", "trickster_dwarf-teleport.mp3",
          "exploding_dwarf-explosion.mp3", "unicorn_dwarf-snort.mp3",
          "unicorn_dwarf-whinny1.mp3", "unicorn_dwarf-whinny2.mp3", "welcome.mp3"}) {
      write_sound(assets() / name, kSoundMs);
    }
    for (int n = 1; n <= 14; ++n) {
      write_sound(assets() / ("rainbow-squeek" + std::to_string(n) + ".mp3"), 300);
    }
    std::filesystem::copy_file(system_font(), assets() / "font.ttf");
    set_asset_base_dir(root_.string());
  }

  ~FixtureAssets() {
    if (media::mixer::is_open()) stop_all_channels();
    AssetStore::shared().clear();
    set_asset_base_dir("");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  FixtureAssets(const FixtureAssets&) = delete;
  FixtureAssets& operator=(const FixtureAssets&) = delete;

  std::filesystem::path assets() const { return root_ / "assets"; }
  void remove(const std::string& name) const { std::filesystem::remove(assets() / name); }

  // The Debian fonts-dejavu-core font, installed with the build dependencies.
  static std::filesystem::path system_font() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  }

 private:
  std::filesystem::path root_;
};

}  // namespace test_support
