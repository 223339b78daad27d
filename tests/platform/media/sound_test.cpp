#include "media/sound.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "asset_files.h"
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

// A sound's length is read from its MP3 frame headers before anything is
// decoded: a sound of more than a minute, or one that is not an MP3, is refused.
// Links are followed.
TEST_F(SoundTest, OnlyAnMp3OfAtMostAMinuteIsDecoded) {
  using test_support::MPEG1_FRAMES;
  using test_support::MPEG2_LOW_RATE_FRAMES;
  const auto dir = std::filesystem::temp_directory_path() / ("wobblix_sounds_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto mp3 = [&](const std::string& name, double seconds, const test_support::Mp3FrameKind& kind,
                       bool id3_tag = false) {
    test_support::write_silent_mp3(dir / name, seconds, kind, id3_tag);
    return dir / name;
  };
  const auto bytes = [&](const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
    return dir / name;
  };
  const auto link = [&](const std::string& name, const std::filesystem::path& target) {
    std::filesystem::create_symlink(target, dir / name);
    return dir / name;
  };
  const struct {
    std::filesystem::path path;
    std::string reason;  // empty: taken
    double seconds = 0;
  } cases[] = {
      {mp3("short.mp3", 3.0, MPEG1_FRAMES), "", 3.0},
      {link("link.mp3", dir / "short.mp3"), "", 3.0},
      {mp3("tagged_low_rate.mp3", 3.0, MPEG2_LOW_RATE_FRAMES, true), "", 3.0},
      {mp3("just_under.mp3", 59.9, MPEG1_FRAMES), "", 59.9},
      {mp3("just_over.mp3", 60.1, MPEG1_FRAMES), "the sound lasts 60.1 s, more than 60 s"},
      {mp3("hour.mp3", 3600, MPEG2_LOW_RATE_FRAMES), "the sound lasts 3600.0 s, more than 60 s"},
      {bytes("wave.mp3", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)), "not an MP3 sound"},
      {bytes("flac.mp3", std::string("fLaC\0\0\0\x22", 8)), "not an MP3 sound"},
      {bytes("text.mp3", "not a sound at all"), "not an MP3 sound"},
  };
  for (const auto& c : cases) {
    try {
      media::Sound sound(c.path.string());
      EXPECT_TRUE(c.reason.empty()) << c.path << " was taken";
      EXPECT_NEAR(sound.length_seconds(), c.seconds, 0.05) << c.path;
    } catch (const media::SoundLoadError& e) {
      EXPECT_EQ(e.what(), "Mix_LoadWAV(" + c.path.string() + "): " + c.reason);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_F(MediaTest, NoMixerMeansNoChannel) {
  EXPECT_FALSE(media::mixer::is_open());
  EXPECT_THROW(media::Sound{TONE}, media::SoundLoadError);
}
