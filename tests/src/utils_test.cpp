/*
 * Tests get_asset_path and render_text_with_outline. An asset path keeps only the file name and
 * places it under the base folder's assets. That base is the build folder by default, or a set
 * override, and the working directory never changes it. Outlined text with width 0 equals the
 * plain rendering. With width w the surface grows by w on each side, the outline covers the square
 * around every ink pixel, and the text is drawn on top.
 */
#include "utils.h"

#include <filesystem>

#include "media_fixture.h"

namespace fs = std::filesystem;
using media::Color;

// Any directory part is dropped, whether relative, parent, absolute or with backslashes. A file
// that does not exist still gets its path.
TEST(GetAssetPathTest, OnlyTheLastComponentCounts) {
  const std::string want = (fs::path(WOBBLIX_BUILD_DIR) / "assets" / "welcome.mp3").string();
  const struct {
    const char* in;
    std::string want;
  } cases[] = {
      {"welcome.mp3", want},
      {"assets/welcome.mp3", want},
      {"sub/dir/welcome.mp3", want},
      {"sub\\dir\\welcome.mp3", want},
      {"../../welcome.mp3", want},
      {"/etc/welcome.mp3", want},
      {"missing.png", (fs::path(WOBBLIX_BUILD_DIR) / "assets" / "missing.png").string()},
  };
  for (const auto& c : cases) EXPECT_EQ(get_asset_path(c.in), c.want) << c.in;
  EXPECT_TRUE(fs::path(get_asset_path("x.png")).is_absolute());
}

TEST(GetAssetPathTest, BaseFolderCanBeOverridden) {
  set_asset_base_dir("/opt/game");
  EXPECT_EQ(get_asset_path("assets/font.ttf"), "/opt/game/assets/font.ttf");
  // Setting an empty base folder brings back the build folder default.
  set_asset_base_dir("");
  EXPECT_EQ(get_asset_path("font.ttf"),
            (fs::path(WOBBLIX_BUILD_DIR) / "assets" / "font.ttf").string());
}

TEST(GetAssetPathTest, ProgramFolderNotWorkingDirectory) {
  const fs::path old = fs::current_path();
  const fs::path elsewhere = fs::temp_directory_path() / "wobblix_asset_cwd";
  fs::create_directories(elsewhere);
  fs::current_path(elsewhere);
  const std::string got = get_asset_path("welcome.mp3");
  // The old working directory is put back before the temporary folder is removed and before the
  // result is checked.
  fs::current_path(old);
  fs::remove(elsewhere);
  EXPECT_EQ(got, (fs::path(WOBBLIX_BUILD_DIR) / "assets" / "welcome.mp3").string());
}

namespace {

const Color BLACK{0, 0, 0, 255}, WHITE{255, 255, 255, 255};

// Whether some pixel of `base` within `w` pixels (square, not disc) of
// (x - w, y - w) has any alpha.
bool near_ink(const media::Surface& base, int x, int y, int w) {
  for (int dy = -w; dy <= w; ++dy) {
    for (int dx = -w; dx <= w; ++dx) {
      // The output is padded by w on each side, so (x - w, y - w) is the base pixel under output
      // (x, y), and the loops scan the (2w + 1) x (2w + 1) square around it.
      const int bx = x - w + dx, by = y - w + dy;
      if (bx >= 0 && by >= 0 && bx < base.width() && by < base.height() && base.get_at(bx, by).a > 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

TEST_F(MediaTest, OutlinedTextWithoutOutlineIsTheText) {
  const media::Font font = media::Font::default_font(24);
  const media::Surface base = font.render("Wobblix", BLACK);
  // With width 0 the output must match the plain rendering in size and in every pixel.
  const media::Surface out = render_text_with_outline(font, "Wobblix", BLACK, WHITE, 0);
  ASSERT_EQ(out.size(), base.size());
  for (int y = 0; y < base.height(); ++y)
    for (int x = 0; x < base.width(); ++x) ASSERT_EQ(out.get_at(x, y), base.get_at(x, y));
}

TEST_F(MediaTest, OutlineIsASquareAroundEveryTextPixel) {
  const int w = 2;
  const media::Font font = media::Font::default_font(24);
  const media::Surface base = font.render("Wo.", BLACK);
  const media::Surface out = render_text_with_outline(font, "Wo.", BLACK, WHITE, w);
  ASSERT_EQ(out.size(), std::make_pair(base.width() + 2 * w, base.height() + 2 * w));
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const Color c = out.get_at(x, y);
      // Reached by the outline exactly where the square around some ink lies.
      ASSERT_EQ(c.a > 0, near_ink(base, x, y, w)) << x << "," << y;
      const int bx = x - w, by = y - w;
      // Fully opaque text pixels must come out as pure text colour, not mixed with the outline.
      if (bx >= 0 && by >= 0 && bx < base.width() && by < base.height() && base.get_at(bx, by).a == 255) {
        ASSERT_EQ(c, BLACK) << "text on top at " << x << "," << y;
      }
    }
  }
  // The full stop is a square dot: its outline's corners are set, as a square's are.
  int dot_right = -1, dot_bottom = -1;
  // This scans the right third of the text for the lowest and rightmost opaque pixel, the dot's
  // bottom-right corner.
  for (int y = 0; y < base.height(); ++y)
    for (int x = base.width() * 2 / 3; x < base.width(); ++x)
      if (base.get_at(x, y).a == 255) dot_right = std::max(dot_right, x), dot_bottom = std::max(dot_bottom, y);
  ASSERT_GE(dot_right, 0);
  // Base x maps to output x + w, and the outline reaches w further. So (dot_right + 2w, dot_bottom
  // + 2w) is the outline's diagonal corner, which only a square reaches.
  EXPECT_EQ(out.get_at(dot_right + 2 * w, dot_bottom + 2 * w), WHITE);
}
