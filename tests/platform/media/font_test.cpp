/*
 * Tests text rendering with the built-in font. render returns a surface exactly size() big, with
 * ink in the requested colour on a transparent background. Without antialiasing every pixel is
 * either full ink or empty. A font still alive after quit must throw on use rather than crash.
 */
#include "media/font.h"

#include "media_fixture.h"

using media::Color;
using media::Font;

TEST_F(MediaTest, DefaultFontRendersTextOnTransparent) {
  Font font = Font::default_font(32);
  const auto [w, h] = font.size("Wobblix");
  EXPECT_GT(w, 60);
  // Rendered height may be one pixel under the font's line height.
  EXPECT_GE(h, font.height() - 1);
  media::Surface s = font.render("Wobblix", {10, 200, 30});
  EXPECT_EQ(s.size(), std::make_pair(w, h));
  int solid = 0, clear = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const Color c = s.get_at(x, y);
      // Only fully opaque pixels must match the colour exactly; partly transparent edge pixels are
      // not checked.
      if (c.a == 255) {
        ++solid;
        EXPECT_EQ(c, Color(10, 200, 30, 255));
      }
      clear += c.a == 0;
    }
  }
  EXPECT_GT(solid, 50);
  EXPECT_GT(clear, 50);
  // An empty string renders 0 pixels wide but one line high.
  EXPECT_EQ(font.render("", {0, 0, 0}).size(), std::make_pair(0, font.height()));
  // Without antialiasing every pixel is either ink or nothing.
  media::Surface hard = font.render("Wobblix", {0, 0, 0}, false);
  int hard_clear = 0;
  for (int y = 0; y < hard.height(); ++y) {
    for (int x = 0; x < hard.width(); ++x) {
      const int a = hard.get_at(x, y).a;
      ASSERT_TRUE(a == 0 || a == 255) << a;
      hard_clear += a == 0;
    }
  }
  EXPECT_GT(hard_clear, 50);  // the background is transparent, not a colour
  // Copying a zero-width surface must also work.
  EXPECT_EQ(font.render("", {0, 0, 0}).copy().width(), 0);
}

TEST_F(MediaTest, MissingFontNamesTheCall) {
  try {
    Font f("/nonexistent/font.ttf", 12);
    FAIL() << "no error";
  } catch (const media::MediaError& e) {
    // rfind with position 0 matches only at the start, so this checks the message begins with the
    // call and path.
    EXPECT_EQ(std::string(e.what()).rfind("TTF_OpenFont(/nonexistent/font.ttf): ", 0), 0u) << e.what();
  }
}

TEST(FontLifeTest, FontOutlivingTheLayerIsClosedNotACrash) {
  media::init();
  Font font = Font::default_font(12);
  // The moved-to font must also be handled when quit closes the layer.
  Font moved = std::move(font);
  media::quit();
  EXPECT_THROW(moved.render("x", {0, 0, 0}), media::MediaError);
}
