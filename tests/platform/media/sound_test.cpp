#include "media/sound.h"

#include <chrono>
#include <thread>

#include "media_fixture.h"

namespace {

const std::string TONE = WOBBLIX_TEST_DATA_DIR "/media/tone.mp3";

class SoundTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    media::mixer::init(44100, -16, 2, 512);
    media::mixer::set_num_channels(16);
  }
};

// Audio plays in real time even on the dummy driver; wait for it with a bound.
template <class Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 300; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

}  // namespace

TEST_F(SoundTest, LoadsMp3AndReportsItsChannel) {
  EXPECT_TRUE(media::mixer::is_open());
  EXPECT_EQ(media::mixer::get_num_channels(), 16);
  media::Sound tone(TONE);
  EXPECT_NEAR(tone.length_seconds(), 1.0, 0.1);
  auto channel = tone.play();
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->get_sound(), &tone);
  EXPECT_TRUE(channel->get_busy());
  channel->fadeout(20);
  EXPECT_TRUE(eventually([&] { return !channel->get_busy(); }));
  EXPECT_TRUE(eventually([&] { return channel->get_sound() == nullptr; }));
}

TEST_F(SoundTest, NoChannelWhenAllAreBusy) {
  media::mixer::set_num_channels(1);
  media::Sound tone(TONE);
  auto first = tone.play();
  ASSERT_TRUE(first);
  EXPECT_FALSE(tone.play());
  first->stop();
  EXPECT_TRUE(tone.play());
}

// A sprite that plays a sound and is then removed (an exploding dwarf) must
// still be heard: the channel outlives the Sound object.
TEST_F(SoundTest, DestroyedOrMovedSoundPlaysToItsEnd) {
  std::optional<media::Channel> channel;
  {
    media::Sound tone(TONE);
    channel = tone.play();
    ASSERT_TRUE(channel);
    media::Sound moved(std::move(tone));
    EXPECT_EQ(channel->get_sound(), &moved);
    EXPECT_FALSE(tone.play());
  }
  EXPECT_EQ(channel->get_sound(), nullptr);
  EXPECT_TRUE(channel->get_busy());
  channel->fadeout(20);
  EXPECT_TRUE(eventually([&] { return !channel->get_busy(); }));
  // The next play releases the finished samples; shutting down releases the rest.
  media::Sound other(TONE);
  EXPECT_TRUE(other.play());
}

TEST_F(SoundTest, MissingOrCorruptSoundIsALoadError) {
  const std::string missing = "/nonexistent/dwarf.mp3";
  try {
    media::Sound s(missing);
    FAIL() << "no error";
  } catch (const media::SoundLoadError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Mix_LoadWAV(" + missing + "): ", 0), 0u) << e.what();
  }
  EXPECT_THROW(media::Sound(WOBBLIX_TEST_DATA_DIR "/media/README.md"), media::SoundLoadError);
}

TEST_F(MediaTest, NoMixerMeansNoChannel) {
  EXPECT_FALSE(media::mixer::is_open());
  EXPECT_THROW(media::Sound{TONE}, media::SoundLoadError);
}
