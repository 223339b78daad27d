#pragma once
// The setting every dwarf-kind test starts from: the play state of
// play_state_test.h, a seeded generator and silent channels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dwarfs/dwarfs.h"
#include "media/sound.h"
#include "media/time.h"
#include "play_state_test.h"
#include "random.h"
#include "settings.h"
#include "sprite/group.h"

namespace kind_test {

constexpr int kW = 1280;
constexpr int kH = 720;

class KindTest : public test_support::PlayStateTest {
 protected:
  void SetUp() override {
    PlayStateTest::SetUp();
    random_gen::seed(7);
    test_support::stop_all_channels();
  }
  void TearDown() override {
    test_support::stop_all_channels();
    PlayStateTest::TearDown();
  }

  static void at(std::uint32_t ms) { media::time::set_manual_ticks(ms); }

  // Puts the dwarf at a known place and speed.
  static void place(BaseDwarf& d, int x, int y, double vx = 0.0, double vy = 0.0) {
    d.rect.x = x;
    d.rect.y = y;
    d.speed_x = vx;
    d.speed_y = vy;
  }

  // A new dwarf of kind T at (x, y) with speeds (vx, vy), in `group_` after a
  // plain dwarf, so the group is not empty as in play.
  template <class T>
  std::shared_ptr<T> in_play(int x, int y, double vx = 0.0, double vy = 0.0) {
    auto d = std::make_shared<T>(kW, kH);
    group_.add(std::make_shared<Dwarf2>(kW, kH));
    group_.add(d);
    place(*d, x, y, vx, vy);
    return d;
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

  sprite::LayeredGroup group_;
};

}  // namespace kind_test
