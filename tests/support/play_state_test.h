#pragma once
// The setting every play test starts from: generated assets, a driven clock at
// 10 s, UI scale 1.0 and speed multiplier 1.0. Both process-wide values are
// given back afterwards, so one test's speed-up never leaks into the next.
#include <gtest/gtest.h>

#include "media/time.h"
#include "mixins/movable_mixin.h"
#include "play_fixture.h"
#include "settings.h"

namespace test_support {

class PlayStateTest : public ::testing::Test {
 protected:
  PlayStateTest() { init_media(); }

  void SetUp() override {
    media::time::use_manual_ticks(10000);
    saved_multiplier_ = MovableMixin::speed_multiplier;
    saved_scale_ = settings::UI_SCALE;
    MovableMixin::speed_multiplier = 1.0;
    settings::UI_SCALE = 1.0;
  }
  void TearDown() override {
    MovableMixin::speed_multiplier = saved_multiplier_;
    settings::UI_SCALE = saved_scale_;
    media::time::use_real_ticks();
  }

  FixtureAssets assets_;

 private:
  double saved_multiplier_ = 1.0;
  double saved_scale_ = 1.0;
};

}  // namespace test_support
