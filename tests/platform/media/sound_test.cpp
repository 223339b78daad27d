#include "media/sound.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "asset_files.h"
#include "media/sound_samples.h"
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

// A sound's length is counted as it is decoded, so nothing in a file's headers
// can hide its length: a sound of more than a minute, or one that is not an
// MP3, is refused, and the decoder says nothing on the console. Links are
// followed.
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
  // The rate changes halfway: the decoder starts a new format.
  const auto two_rates = [&](const std::string& name, double seconds) {
    test_support::write_silent_mp3(dir / "first", seconds / 2, MPEG1_FRAMES);
    test_support::write_silent_mp3(dir / "second", seconds / 2, MPEG2_LOW_RATE_FRAMES);
    std::ofstream out(dir / name, std::ios::binary);
    for (const char* part : {"first", "second"}) out << std::ifstream(dir / part, std::ios::binary).rdbuf();
    return dir / name;
  };
  const auto link = [&](const std::string& name, const std::filesystem::path& target) {
    std::filesystem::create_symlink(target, dir / name);
    return dir / name;
  };
  // Hours of 8 kHz frames (72 ms each) in a file near the size limit, which a
  // walk of the headers skips and the decoder plays: behind an ID3v2 tag whose
  // size is not synchsafe (the decoder drops the tag and plays what it seemed
  // to hold), and as free-format frames (no length in their header).
  const auto frame = [](char bitrate) { return std::string("\xFF\xE3", 2) + bitrate + '\xC4' + std::string(68, '\0'); };
  const auto times = [](const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string frames = times(frame('\x18'), 208000);
  const std::size_t n = frames.size();
  const std::string bad_size{static_cast<char>(((n >> 21) & 127) | 128), static_cast<char>((n >> 14) & 127),
                             static_cast<char>((n >> 7) & 127), static_cast<char>(n & 127)};
  const std::string data = WOBBLIX_TEST_DATA_DIR "/media/";
  const struct {
    std::filesystem::path path;
    std::string reason;  // empty: taken
    double seconds = 0;
    double tolerance = 0.05;
  } cases[] = {
      {mp3("short.mp3", 3.0, MPEG1_FRAMES), "", 3.0},
      {link("link.mp3", dir / "short.mp3"), "", 3.0},
      {mp3("tagged_low_rate.mp3", 3.0, MPEG2_LOW_RATE_FRAMES, true), "", 3.0},
      {mp3("just_under.mp3", 59.9, MPEG1_FRAMES), "", 59.9},
      // The mixer resamples it from 8 kHz; SDL's resampler drops a few ms.
      {data + "tone_60s.mp3", "", 60.0, 0.1},
      {two_rates("two_rates.mp3", 4.0), "", 4.0},
      {two_rates("two_rates_long.mp3", 80.0), "the sound lasts more than 60 s"},
      {data + "tone_61s.mp3", "the sound lasts more than 60 s"},
      {mp3("just_over.mp3", 60.1, MPEG1_FRAMES), "the sound lasts more than 60 s"},
      {mp3("hour.mp3", 3600, MPEG2_LOW_RATE_FRAMES), "the sound lasts more than 60 s"},
      {bytes("bad_tag_size.mp3", std::string("ID3\4\0\0", 6) + bad_size + frames + times(frame('\x18'), 2)),
       "the sound lasts more than 60 s"},
      {bytes("free_format.mp3", frame('\x18') + times(frame('\x08'), 208000) + frame('\x18')),
       "the sound lasts more than 60 s"},
      {bytes("tag_alone.mp3", std::string("ID3\4\0\0\0\0\0\0", 10) + "no frames after the tag"), "not an MP3 sound"},
      {bytes("wave.mp3", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)), "not an MP3 sound"},
      {bytes("flac.mp3", std::string("fLaC\0\0\0\x22", 8)), "not an MP3 sound"},
      {bytes("text.mp3", "not a sound at all"), "not an MP3 sound"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string error;
    double seconds = 0;
    try {
      media::Sound sound(c.path.string());
      seconds = sound.length_seconds();
    } catch (const media::SoundLoadError& e) {
      error = e.what();
    }
    const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(console, "") << c.path;
    if (c.reason.empty()) {
      EXPECT_EQ(error, "") << c.path;
      EXPECT_NEAR(seconds, c.seconds, c.tolerance) << c.path;
    } else {
      EXPECT_EQ(error, "Mix_LoadWAV(" + c.path.string() + "): " + c.reason);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_F(MediaTest, NoMixerMeansNoChannel) {
  EXPECT_FALSE(media::mixer::is_open());
  EXPECT_THROW(media::Sound{TONE}, media::SoundLoadError);
}


struct MixerOutput {
  const char* name;
  int rate, size, channels;
  friend void PrintTo(const MixerOutput& output, std::ostream* os) { *os << output.name; }
};

// Sounds reach the mixer sample for sample as SDL_mixer's own loader gave
// them: the game's sounds (mono 44.1 kHz) at the game's mixer format and at
// formats that resample and convert them, and sounds at other rates.
class SoundSamplesTest : public MediaTest, public testing::WithParamInterface<MixerOutput> {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    media::mixer::init(GetParam().rate, GetParam().size, GetParam().channels, 512);
  }
};

TEST_P(SoundSamplesTest, AreThoseOfTheMixersOwnLoader) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(WOBBLIX_BUILD_DIR "/assets")) {
    if (entry.path().extension() == ".mp3") files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 26u) << "the game's sounds";
  files.push_back(WOBBLIX_TEST_DATA_DIR "/media/tone.mp3");      // stereo 24 kHz
  files.push_back(WOBBLIX_TEST_DATA_DIR "/media/tone_60s.mp3");  // mono 8 kHz, the longest taken
  // Noise the decoder cannot resync past ends a sound where it starts.
  const std::filesystem::path damaged = std::filesystem::path(testing::TempDir()) / "damaged_tail.mp3";
  {
    std::ofstream out(damaged, std::ios::binary);
    out << std::ifstream(files.front(), std::ios::binary).rdbuf();
    std::uint32_t noise = 12345;
    for (int i = 0; i < 100000; ++i) out.put(static_cast<char>((noise = noise * 1103515245u + 12345u) >> 24));
  }
  files.push_back(damaged);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<std::uint8_t> want = media::detail::mixer_loaded_samples(bytes);
    const std::vector<std::uint8_t> got = media::detail::sound_samples(media::Sound(file.string()));
    EXPECT_EQ(got.size(), want.size()) << file;
    const auto [at, _] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    EXPECT_EQ(at, got.end()) << file << " differs from byte " << at - got.begin();
  }
}

INSTANTIATE_TEST_SUITE_P(MixerFormats, SoundSamplesTest,
                         testing::Values(MixerOutput{"Game", 44100, -16, 2}, MixerOutput{"Float48kHz", 48000, 32, 2},
                                         MixerOutput{"Unsigned8BitMono22kHz", 22050, 8, 1}),
                         [](const testing::TestParamInfo<MixerOutput>& info) { return std::string(info.param.name); });
