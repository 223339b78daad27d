#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "effects/rainbow_trail.h"
#include "effects_test_support.h"
#include "media/event.h"
#include "media/time.h"
#include "utils.h"

// A driven clock at 1000 ms, an empty event queue and an asset folder of our
// own. The squeak set starts out loaded and empty, so trails are silent unless
// a test reloads it from squeak files it puts in place.
class TrailTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("wobblix-trail-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::create_directories(dir_ / "assets");
    set_asset_base_dir(dir_.string());
    RainbowTrail::sounds().emplace();
    media::time::use_manual_ticks(1000);
    media::event::clear();
  }
  void TearDown() override {
    RainbowTrail::sounds().reset();
    set_asset_base_dir("");
    media::time::use_real_ticks();
    media::event::clear();
    std::filesystem::remove_all(dir_);
  }

  // Puts the fixture squeak in place under the given numbers; unless told to keep
  // it, forgets the loaded set so that the next trail loads these files.
  void provide_squeaks(std::initializer_list<int> numbers, bool keep_loaded_set = false) {
    for (int i : numbers) {
      std::filesystem::copy_file(
          std::filesystem::path(WOBBLIX_TEST_DATA_DIR) / "effects" / "squeak.mp3",
          dir_ / "assets" / ("rainbow-squeek" + std::to_string(i) + ".mp3"),
          std::filesystem::copy_options::overwrite_existing);
    }
    if (!keep_loaded_set) RainbowTrail::sounds().reset();
  }

  void provide_all_squeaks() { provide_squeaks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}); }

  static void set_ticks(std::uint32_t ms) { media::time::set_manual_ticks(ms); }

  std::filesystem::path dir_;
  UiScaleGuard ui_scale_{1.0};
};
