// Every file the game loads from its asset folder, checked in the build's
// assets folder (the committed pictures and sounds plus the packaged font)
// through the media layer, as the game itself loads them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "media/font.h"
#include "media/sound.h"
#include "media/surface.h"
#include "media_fixture.h"

namespace {

namespace fs = std::filesystem;

// Every path in this file is resolved against this folder, so the tests see whatever the build
// placed there and not the source tree.
const fs::path ASSETS = fs::path(WOBBLIX_BUILD_DIR) / "assets";

// One row per picture: inclusive height bounds, whether the width must equal the height, and the
// lowest share of samples with alpha of at least 200.
struct Picture {
  std::string name;
  int min_height, max_height;  // the dwarf frames are exactly square
  bool square;
  double min_solid;  // share of (nearly) opaque pixels: the outline alone for the pose
};

// Each dwarf, bomb and rock frame must be exactly 512x512; pose.png may be 760 to 840 tall at any
// width, and needs only 3% solid because its outline is thin.
const std::vector<Picture> PICTURES = {
    {"dwarf2.png", 512, 512, true, 0.15},          {"bouncy_dwarf.png", 512, 512, true, 0.15},
    {"exploding_dwarf.png", 512, 512, true, 0.15}, {"joker_dwarf.png", 512, 512, true, 0.15},
    {"rock_dwarf.png", 512, 512, true, 0.15},      {"shrinking_dwarf.png", 512, 512, true, 0.15},
    {"trickster_dwarf.png", 512, 512, true, 0.15}, {"unicorn_dwarf.png", 512, 512, true, 0.15},
    {"bomb.png", 512, 512, true, 0.15},            {"rock.png", 512, 512, true, 0.15},
    {"pose.png", 760, 840, false, 0.03},
};

// Allowed decoded length in seconds, inclusive at both ends.
struct Clip {
  std::string name;
  double min_s, max_s;
};

// Builds a fresh list on each call: 12 named clips plus the 14 numbered squeaks, 26 entries in
// all.
std::vector<Clip> sounds() {
  std::vector<Clip> s = {
      {"welcome.mp3", 2.0, 4.0},
      {"dwarf.mp3", 0.1, 0.6},
      {"bomb-explosion.mp3", 0.8, 2.5},
      {"bouncy_dwarf-bounce.mp3", 0.2, 1.0},
      {"exploding_dwarf-explosion.mp3", 1.5, 3.5},
      {"joker_dwarf-laught.mp3", 0.6, 2.5},
      {"rock-punch.mp3", 0.1, 0.6},
      {"rock-destroy.mp3", 0.5, 1.8},
      {"trickster_dwarf-teleport.mp3", 0.4, 1.5},
      {"unicorn_dwarf-snort.mp3", 0.3, 1.0},
      {"unicorn_dwarf-whinny1.mp3", 0.6, 2.0},
      {"unicorn_dwarf-whinny2.mp3", 0.6, 2.0},
  };
  // Squeaks restart every 200 ms while the player wipes, so they stay short.
  for (int i = 1; i <= 14; ++i) s.push_back({"rainbow-squeek" + std::to_string(i) + ".mp3", 0.15, 0.7});
  return s;
}

std::string path_of(const std::string& name) { return (ASSETS / name).string(); }

class AssetsTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    // Opens the mixer at 44.1 kHz, signed 16-bit, stereo, with a 512-sample buffer, before any
    // test in this fixture builds a media::Sound.
    media::mixer::init(44100, -16, 2, 512);
  }
};

// Needs no media layer: it checks only presence and nonzero size, and gathers every missing name
// into one message instead of stopping at the first.
TEST(AssetFiles, EveryListedFileIsPresent) {
  std::vector<std::string> names = {"font.ttf", "font.LICENSE"};
  for (const auto& p : PICTURES) names.push_back(p.name);
  for (const auto& s : sounds()) names.push_back(s.name);
  std::string missing;
  for (const auto& n : names) {
    // is_regular_file is tested first, so file_size, which throws on a missing path, is never
    // reached for one.
    if (!fs::is_regular_file(ASSETS / n) || fs::file_size(ASSETS / n) == 0) missing += " " + n;
  }
  EXPECT_TRUE(missing.empty()) << "missing from " << ASSETS << ":" << missing;
}

TEST_F(AssetsTest, PicturesHaveTransparentCornersAndSolidContent) {
  for (const auto& p : PICTURES) {
    SCOPED_TRACE(p.name);
    // Reports a missing picture and moves on, so the remaining pictures are still checked.
    if (!fs::exists(ASSETS / p.name)) {
      ADD_FAILURE() << "missing " << p.name;
      continue;
    }
    media::Surface pic = media::Surface::load(path_of(p.name));
    const int w = pic.width(), h = pic.height();
    EXPECT_GE(h, p.min_height);
    EXPECT_LE(h, p.max_height);
    if (p.square) {
      EXPECT_EQ(w, h);
    }
    // A transparent background: an opaque PNG would load with alpha 255 here.
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
      EXPECT_EQ(pic.get_at(x, y).a, 0) << "corner " << x << "," << y;
    }
    long solid = 0, drawn = 0, clear = 0;
    // Samples every second pixel in both directions, which gives 256*256 = 65536 samples for a
    // 512x512 frame.
    for (int y = 0; y < h; y += 2) {
      for (int x = 0; x < w; x += 2) {
        const int a = pic.get_at(x, y).a;
        // A pixel can count as both solid and drawn, while drawn and clear split the samples
        // between them.
        solid += a >= 200;
        drawn += a > 0;
        clear += a == 0;
      }
    }
    // Matches the stepped loops: a width of 511 gives (511+1)/2 = 256 columns, x = 0, 2, ..., 510.
    const double samples = double((w + 1) / 2) * ((h + 1) / 2);
    EXPECT_GT(solid / samples, p.min_solid) << "too little drawn solidly";
    EXPECT_GT(drawn / samples, 0.15) << "too little drawn";
    EXPECT_GT(clear / samples, 0.10) << "too little background";
  }
}

TEST_F(AssetsTest, SoundsDecodeWithinTheirLengths) {
  // A load error is caught per clip, so it becomes one failure and the later clips are still
  // checked.
  for (const auto& s : sounds()) {
    SCOPED_TRACE(s.name);
    try {
      media::Sound sound(path_of(s.name));
      EXPECT_GE(sound.length_seconds(), s.min_s);
      EXPECT_LE(sound.length_seconds(), s.max_s);
    } catch (const media::SoundLoadError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST_F(AssetsTest, DwarfExplosionIsBiggerThanTheBomb) {
  // No catch here, so a load error ends this test with an exception.
  media::Sound bomb(path_of("bomb-explosion.mp3"));
  media::Sound dwarf(path_of("exploding_dwarf-explosion.mp3"));
  EXPECT_GT(dwarf.length_seconds(), bomb.length_seconds());
}

TEST(AssetFiles, FourteenDifferentSqueaks) {
  std::set<std::string> contents;
  for (int i = 1; i <= 14; ++i) {
    std::ifstream in(ASSETS / ("rainbow-squeek" + std::to_string(i) + ".mp3"), std::ios::binary);
    // A missing file reads as an empty string, so two missing squeaks collapse into one entry and
    // the count drops below 14.
    contents.insert(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  EXPECT_EQ(contents.size(), 14u);
}

// The welcome screen sets the title at 288 and the instruction at 104 pixels
// times the UI scale (0.75 on a 720-line window, 800/1080 on 800 lines).
TEST_F(AssetsTest, FontFitsTheWelcomeTextsOnTheWindow) {
  // 216 is 288*0.75; 213 is 288*800/1080 = 213.3, truncated.
  for (int title_size : {216, 213}) {
    media::Font title(path_of("font.ttf"), title_size);
    EXPECT_LE(title.size("WOBBLIX!").first, 1280) << "at " << title_size << " px";
    EXPECT_GT(title.size("WOBBLIX!").first, 600) << "a suspiciously narrow title";
  }
  // 104*0.75 = 78 is the larger of the two instruction sizes, because 104*800/1080 is about 77.
  media::Font medium(path_of("font.ttf"), 78);
  EXPECT_LE(medium.size("Put yourself in the frame").first, 1280);
  media::Surface text = medium.render("Put yourself in the frame", {0, 0, 0});
  EXPECT_GT(text.width(), 0);
}

}  // namespace
