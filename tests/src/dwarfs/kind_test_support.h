#pragma once
// The setting every dwarf-kind test starts from: generated assets, a driven
// clock at 10 s, UI scale 1.0, speed multiplier 1.0 and a seeded generator.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dwarfs/dwarfs.h"
#include "media/sound.h"
#include "media/time.h"
#include "play_fixture.h"
#include "random.h"
#include "settings.h"
#include "sprite/group.h"

namespace kind_test {

constexpr int kW = 1280;
constexpr int kH = 720;

class KindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media::time::use_manual_ticks(10000);
    saved_multiplier_ = MovableMixin::speed_multiplier;
    saved_scale_ = settings::UI_SCALE;
    MovableMixin::speed_multiplier = 1.0;
    settings::UI_SCALE = 1.0;
    random_gen::seed(7);
    test_support::stop_all_channels();
  }
  void TearDown() override {
    test_support::stop_all_channels();
    MovableMixin::speed_multiplier = saved_multiplier_;
    settings::UI_SCALE = saved_scale_;
    media::time::use_real_ticks();
  }

  static void at(std::uint32_t ms) { media::time::set_manual_ticks(ms); }

  // Puts the dwarf at a known place and speed.
  static void place(BaseDwarf& d, int x, int y, double vx = 0.0, double vy = 0.0) {
    d.rect.x = x;
    d.rect.y = y;
    d.speed_x = vx;
    d.speed_y = vy;
  }

  // The sprites of `group` of type T, in group order.
  template <class T>
  static std::vector<std::shared_ptr<T>> all_of(const sprite::LayeredGroup& group) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& s : group.sprites()) {
      if (auto t = std::dynamic_pointer_cast<T>(s)) out.push_back(t);
    }
    return out;
  }

  // How many mixing channels play `sound` now: one play, one channel.
  static int plays_of(const media::Sound& sound) {
    int n = 0;
    for (int i = 0; i < media::mixer::get_num_channels(); ++i) {
      media::Channel channel(i);
      if (channel.get_busy() && channel.get_sound() == &sound) ++n;
    }
    return n;
  }

  test_support::FixtureAssets assets_;

 private:
  double saved_multiplier_ = 1.0;
  double saved_scale_ = 1.0;
};

}  // namespace kind_test
