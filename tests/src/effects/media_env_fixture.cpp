#include <gtest/gtest.h>

#include <cstdlib>

#include "media/life.h"

namespace {

// The media layer with its mixer, opened once for the whole effects suite
// (the wipe test posts events, the trail loads and plays sounds).
class MediaEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // Never the real screen or sound card, unless a run asks for one.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    media::init();
    media::mixer::init(44100, -16, 2, 512);
    media::mixer::set_num_channels(16);
  }
  void TearDown() override { media::quit(); }
};

const auto* const kMediaEnvironment = testing::AddGlobalTestEnvironment(new MediaEnvironment);

}  // namespace
