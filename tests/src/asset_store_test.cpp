// The asset store: what start-up reads, what a spawn may still cost, pixels
// that match the old per-sprite scaling, and the files it refuses.
#include "asset_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dwarfs/dwarfs.h"
#include "effects/rainbow_trail.h"
#include "game_wiring.h"
#include "media/error.h"
#include "media/transform.h"
#include "play_state_test.h"
#include "sprite/group.h"
#include "utils.h"
#include "welcome_screen.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

class AssetStoreTest : public test_support::PlayStateTest {
 protected:
  void TearDown() override {
    test_support::stop_all_channels();
    PlayStateTest::TearDown();
  }

  std::string path_of(const std::string& name) const { return (assets_.assets() / name).string(); }

  AssetStore& store = AssetStore::shared();
};

bool same_pixels(const media::Surface& a, const media::Surface& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.get_at(x, y) == b.get_at(x, y))) return false;
  return true;
}

// After start-up no spawn, bomb, stone, trail or welcome screen decodes a file
// or scales a picture.
TEST_F(AssetStoreTest, AfterStartUpNothingIsDecodedOrScaled) {
  settings::UI_SCALE = 0.75;
  const auto before = store.files_decoded();
  load_real_assets();
  const auto decoded = store.files_decoded();
  const auto copies = store.copies_made();
  EXPECT_EQ(decoded - before, 11u + 12u);  // the squeaks are the trail's own

  sprite::LayeredGroup group;
  for (const DwarfKind& kind : ALL_DWARFS) group.add(kind.make(kW, kH));
  group.add(std::make_shared<Bomb>(kW, kH));
  auto rock = std::make_shared<RockDwarf>(kW, kH);
  group.add(rock);
  rock->rect.set_center(kW / 2, kH / 2);
  rock->hit(0, 0, &group);
  ASSERT_TRUE(rock->is_rock);
  auto unicorn = std::make_shared<UnicornDwarf>(kW, kH);
  unicorn->hit(0, 0, &group);
  ASSERT_TRUE(unicorn->rainbow_trail);
  auto thrower = std::make_shared<ExplodingDwarf>(kW, kH);
  group.add(thrower);
  thrower->hit(0, 0, &group);
  media::Surface screen = media::Surface::create(kW, kH);
  WelcomeScreen welcome(screen);

  EXPECT_EQ(store.files_decoded(), decoded);
  EXPECT_EQ(store.copies_made(), copies);
}

// The store's copies are exactly what each sprite made from the file before.
TEST_F(AssetStoreTest, SpritePicturesMatchScalingTheFileThemselves) {
  settings::UI_SCALE = 0.75;
  auto load = [&](const char* name) { return media::Surface::load(path_of(name)); };
  using media::transform::scale;
  using media::transform::smoothscale;
  media::Surface screen = media::Surface::create(kW, kH);
  sprite::LayeredGroup group;  // only a dwarf still in play turns to stone
  auto rock = std::make_shared<RockDwarf>(kW, kH);
  group.add(rock);
  rock->rect.set_center(kW / 2, kH / 2);
  rock->hit(0, 0, nullptr);
  ASSERT_TRUE(rock->is_rock);
  const struct {
    const char* name;
    media::Surface shown;
    media::Surface expected;
  } cases[] = {
      {"plain dwarf", Dwarf2(kW, kH).image.copy(), smoothscale(load("dwarf2.png"), 150, 150)},
      {"bomb", Bomb(kW, kH).image.copy(), smoothscale(smoothscale(load("bomb.png"), 150, 150), 75, 75)},
      {"stone", rock->image.copy(), scale(load("rock.png"), 150, 150)},
      {"body outline", WelcomeScreen(screen).pose_image.copy(), smoothscale(load("pose.png"), 150, 300)},
  };
  for (const auto& c : cases) EXPECT_TRUE(same_pixels(c.shown, c.expected)) << c.name;
}

// Each dwarf has a sound of its own for its channel, on samples decoded once.
TEST_F(AssetStoreTest, DwarfsShareDecodedSoundsButNotTheirChannels) {
  const auto decoded = store.files_decoded();
  auto a = std::make_shared<BouncyDwarf>(kW, kH);
  auto b = std::make_shared<BouncyDwarf>(kW, kH);
  // The picture, the hit sound (unless an earlier test took it) and the bounce.
  EXPECT_LE(store.files_decoded() - decoded, 3u);
  const auto after_first = store.files_decoded();
  auto c = std::make_shared<BouncyDwarf>(kW, kH);
  EXPECT_EQ(store.files_decoded(), after_first);

  const auto channel = a->bounce_sound.play();
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->get_sound(), &a->bounce_sound);
  EXPECT_NE(channel->get_sound(), &b->bounce_sound);
  EXPECT_NEAR(a->bounce_sound.length_seconds(), b->bounce_sound.length_seconds(), 1e-9);
}

// A PNG header claiming more than 8192 pixels on a side is refused unread; at
// the limit the file goes on to the decoder (which finds no data).
TEST_F(AssetStoreTest, OversizedPictureIsRefusedFromItsHeader) {
  const struct {
    std::uint32_t w, h;
    bool refused;
  } cases[] = {{8193, 10, true}, {10, 8193, true}, {20000, 20000, true}, {8192, 8192, false}};
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h);
    test_support::write_png_header(assets_.assets() / "dwarf2.png", c.w, c.h);
    const auto decoded = store.files_decoded();
    const std::string oversized = "IMG_Load(" + path_of("dwarf2.png") + "): the picture is " + label +
                                  " pixels, more than 8192 on a side";
    try {
      store.picture("assets/dwarf2.png");
      ADD_FAILURE() << label << " was taken";
    } catch (const media::MediaError& e) {
      if (c.refused) {
        EXPECT_EQ(e.what(), oversized);
      } else {
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("more than"))) << label;
      }
    }
    EXPECT_EQ(store.files_decoded(), decoded) << label;
  }
}

// Loading goes on past a bad file, names each bad one once, keeps the rest.
TEST_F(AssetStoreTest, LoadNamesEveryBadFileAndKeepsTheGoodOnes) {
  assets_.remove("rock.png");
  assets_.remove("dwarf.mp3");
  try {
    store.load({"assets/rock.png", "assets/pose.png"}, {"assets/dwarf.mp3", "assets/welcome.mp3"});
    FAIL() << "no error";
  } catch (const AssetError& e) {
    ASSERT_EQ(e.failures().size(), 2u);
    EXPECT_THAT(e.failures()[0], ::testing::StartsWith(path_of("rock.png") + ": "));
    EXPECT_THAT(e.failures()[1], ::testing::StartsWith(path_of("dwarf.mp3") + ": "));
    EXPECT_EQ(std::string(e.what()), e.failures()[0] + "\n" + e.failures()[1]);
  }
  const auto decoded = store.files_decoded();
  store.picture("assets/pose.png");
  store.sound("assets/welcome.mp3");
  EXPECT_EQ(store.files_decoded(), decoded);
}

}  // namespace
