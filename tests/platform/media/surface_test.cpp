/*
 * Checks media::Surface: creating transparent pictures, unblended writes through fill and set_at,
 * the three blend modes of blit and how it clips, sub-pictures that share their parent's pixels,
 * wrapping a caller's BGR buffer, and loading a PNG along with its size checks and error messages.
 * Most tests build small pictures with Surface::create or the filled helper, write known colours,
 * and read pixels back with get_at. Blended results are compared with ColorNear. The file-based
 * tests use the MediaTest fixture and write their inputs under the system temporary directory.
 */
#include "media/surface.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <unistd.h>

#include "asset_files.h"
#include "media_fixture.h"

using media::BlendMode;
using media::Color;
using media::Rect;
using media::Surface;

namespace {

// Built by joining string literals, so WOBBLIX_TEST_DATA_DIR must expand to a string literal.
const std::string DATA = WOBBLIX_TEST_DATA_DIR "/media/";

// Gives a w x h picture with every pixel set to c, since fill without a rectangle covers the whole
// picture.
Surface filled(int w, int h, Color c) {
  Surface s = Surface::create(w, h);
  s.fill(c);
  return s;
}

}  // namespace

TEST(SurfaceTest, NewPictureIsTransparent) {
  Surface s = Surface::create(3, 2);
  EXPECT_EQ(s.size(), std::make_pair(3, 2));
  EXPECT_EQ(s.get_at(2, 1), Color(0, 0, 0, 0));
  // A 3 x 2 rectangle centred at 10.9, 10.9 has its corner at 9, 9, so the fractional centre is
  // not rounded up.
  EXPECT_EQ(s.get_rect_center(10.9, 10.9), Rect(9, 9, 3, 2));
  // A new picture has no whole-picture alpha, so the optional is empty.
  EXPECT_FALSE(s.get_alpha());
}

TEST(SurfaceTest, WritesAreUnblendedSoTransparentErases) {
  Surface s = filled(4, 4, {255, 0, 0, 255});
  // The rectangle {1, 1, 2, 2} covers columns and rows 1 and 2 only, so 0, 0 stays red.
  s.fill({0, 0, 0, 0}, {1, 1, 2, 2});
  EXPECT_EQ(s.get_at(1, 1), Color(0, 0, 0, 0));
  EXPECT_EQ(s.get_at(0, 0), Color(255, 0, 0, 255));
  s.fill({10, 20, 30, 40});
  EXPECT_EQ(s.get_at(3, 3), Color(10, 20, 30, 40));  // not blended with red
  s.set_at(0, 0, {1, 2, 3, 4});
  EXPECT_EQ(s.get_at(0, 0), Color(1, 2, 3, 4));
  // Writing outside the picture is silently dropped, on the negative side and at x == width alike,
  // but reading outside it throws.
  s.set_at(-1, 0, {9, 9, 9, 9});  // outside: ignored
  s.set_at(4, 4, {9, 9, 9, 9});
  EXPECT_THROW(s.get_at(4, 0), media::ValueError);
}

TEST(SurfaceTest, SourceOverBlending) {
  // Onto opaque: mixes. Onto transparent: keeps the source's own colour.
  Surface src = filled(1, 1, {255, 0, 0, 128});
  Surface opaque = filled(1, 1, {0, 0, 255, 255});
  opaque.blit(src, 0, 0);
  // With alpha 128 of 255 over opaque blue, red becomes 255 * 128 / 255 = 128 and blue becomes 255
  // * 127 / 255 = 127, while the destination stays opaque.
  EXPECT_TRUE(ColorNear(opaque.get_at(0, 0), {128, 0, 127, 255}));
  Surface clear = Surface::create(1, 1);
  clear.blit(src, 0, 0);
  // Tolerance 0: a transparent destination adds nothing, so the source colour and alpha come
  // through unchanged.
  EXPECT_TRUE(ColorNear(clear.get_at(0, 0), {255, 0, 0, 128}, 0));
  // Two half-covering layers: alpha 1 - 0.5 * 0.5.
  clear.blit(src, 0, 0);
  // 128 + 128 * 127 / 255 is about 192, and the red stays 255 because both layers are red.
  EXPECT_TRUE(ColorNear(clear.get_at(0, 0), {255, 0, 0, 192}));
}

TEST(SurfaceTest, WholePictureAlphaTimesPerPixelAlpha) {
  Surface src = filled(2, 1, {255, 255, 255, 255});
  src.set_at(1, 0, {255, 255, 255, 128});
  // The whole-picture alpha multiplies each pixel's own alpha: 255 * 128 / 255 = 128 for pixel 0,
  // and 128 * 128 / 255, about 64, for pixel 1.
  src.set_alpha(128);
  EXPECT_EQ(src.get_alpha(), std::optional<std::uint8_t>(128));
  Surface dst = filled(2, 1, {0, 0, 0, 255});
  dst.blit(src, 0, 0);
  EXPECT_TRUE(ColorNear(dst.get_at(0, 0), {128, 128, 128, 255}));
  EXPECT_TRUE(ColorNear(dst.get_at(1, 0), {64, 64, 64, 255}));
  src.set_alpha(std::nullopt);
  EXPECT_FALSE(src.get_alpha());
  dst.blit(src, 0, 0);
  // With the whole-picture alpha cleared, the opaque white pixel replaces the grey completely.
  EXPECT_EQ(dst.get_at(0, 0), Color(255, 255, 255, 255));
}

TEST(SurfaceTest, MultiplyAndCopyModes) {
  Surface dst = filled(2, 1, {200, 100, 50, 200});
  Surface src = filled(2, 1, {255, 128, 0, 255});
  src.set_at(1, 0, {255, 255, 255, 0});
  dst.blit(src, 0, 0, BlendMode::Multiply);
  // Multiply scales each channel as d * s / 255: 100 * 128 / 255 is about 50, 50 * 0 = 0, and 200
  // * 255 / 255 = 200.
  EXPECT_EQ(dst.get_at(0, 0), Color(200, 50, 0, 200));
  // A white source with alpha 0 leaves the colour channels alone but multiplies the alpha to 0.
  EXPECT_EQ(dst.get_at(1, 0), Color(200, 100, 50, 0));  // alpha multiplied too

  Surface copy_dst = filled(1, 1, {9, 9, 9, 255});
  copy_dst.blit(filled(1, 1, {1, 2, 3, 4}), 0, 0, BlendMode::Copy);
  // Copy takes the source pixel, alpha included, with no blending.
  EXPECT_EQ(copy_dst.get_at(0, 0), Color(1, 2, 3, 4));
}

TEST(SurfaceTest, BlitIsClippedOnBothSides) {
  Surface src = Surface::create(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src.set_at(x, y, {std::uint8_t(x * 10), std::uint8_t(y * 10), 0, 255});
  Surface dst = Surface::create(2, 2);
  // Placed at -1, -1, destination 0, 0 receives source 1, 1, which is (10, 10), and destination 1,
  // 1 receives source 2, 2.
  dst.blit(src, -1, -1);
  EXPECT_EQ(dst.get_at(0, 0), Color(10, 10, 0, 255));
  EXPECT_EQ(dst.get_at(1, 1), Color(20, 20, 0, 255));
  Surface dst2 = Surface::create(3, 3);
  // The area's columns -1..1 land at destination x 1..3 and its rows 1..5 at y 0..4. Only source
  // rows 1 and 2 and columns 0 and 1 exist, and x 3 is off the destination.
  dst2.blit(src, 1, 0, Rect{-1, 1, 3, 5});  // area partly outside the source
  // The missing column does not shift the rest: source column 0 still lands at x 2.
  EXPECT_EQ(dst2.get_at(1, 0), Color(0, 0, 0, 0));   // from the missing column
  EXPECT_EQ(dst2.get_at(2, 0), Color(0, 10, 0, 255));
  EXPECT_EQ(dst2.get_at(2, 1), Color(0, 20, 0, 255));
  // Source row 3 does not exist, so destination row 2 stays transparent.
  EXPECT_EQ(dst2.get_at(2, 2), Color(0, 0, 0, 0));
}

TEST(SurfaceTest, SubsurfaceSharesPixels) {
  Surface parent = Surface::create(4, 4);
  // The sub-picture covers parent columns 1 and 2 and rows 2 and 3. Its pixel 1, 0 is the parent's
  // pixel 2, 2.
  Surface sub = parent.subsurface({1, 2, 2, 2});
  EXPECT_EQ(sub.size(), std::make_pair(2, 2));
  sub.fill({5, 6, 7, 8});
  EXPECT_EQ(parent.get_at(1, 2), Color(5, 6, 7, 8));
  EXPECT_EQ(parent.get_at(2, 3), Color(5, 6, 7, 8));
  EXPECT_EQ(parent.get_at(0, 2), Color(0, 0, 0, 0));
  parent.set_at(2, 2, {1, 1, 1, 1});
  EXPECT_EQ(sub.get_at(1, 0), Color(1, 1, 1, 1));
  // A sub-picture must lie wholly inside its parent: 3 + 2 passes width 4, and -1 is below the
  // origin.
  EXPECT_THROW(parent.subsurface({3, 3, 2, 1}), media::ValueError);
  EXPECT_THROW(parent.subsurface({-1, 0, 1, 1}), media::ValueError);
  // copy detaches the pixels, so clearing the copy leaves the parent as it was.
  Surface copied = sub.copy();
  copied.fill({0, 0, 0, 0});
  EXPECT_EQ(parent.get_at(1, 2), Color(5, 6, 7, 8));
}

TEST(SurfaceTest, BlitBetweenOverlappingPicturesReadsTheSourceAsItWas) {
  // Sub-pictures share their parent's pixels: blitting one into the parent,
  // or the parent into one, must act as if the source were copied first.
  auto pattern = [] {
    // Every channel stays in byte range: x * 10 <= 230 and y * 40 <= 200. Every third column gets
    // an alpha from 90 to 190, so Alpha and Multiply read real source alpha.
    Surface s = Surface::create(24, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 24; ++x)
        s.set_at(x, y, {std::uint8_t(x * 10), std::uint8_t(y * 40), std::uint8_t(x * y),
                        std::uint8_t(x % 3 ? 255 : 90 + y * 20)});
    return s;
  };
  const struct {
    Rect sub;
    bool into_parent;  // else the parent into the sub-picture
    // Destination position of the blit, in the coordinates of the picture being written.
    int x, y;
  } cases[] = {
      {{0, 0, 16, 4}, true, 3, 1},   // written rows after the rows read
      {{1, 0, 16, 4}, true, 3, 1},   // the same from a sub-picture not at the corner
      {{3, 2, 16, 4}, true, 0, 0},   // written rows before the rows read
      {{1, 1, 16, 4}, true, 3, 1},   // same rows, shifted right
      {{4, 1, 16, 4}, false, -1, 0}, // parent into its own part
  };
  for (BlendMode mode : {BlendMode::Alpha, BlendMode::Multiply, BlendMode::Copy}) {
    for (const auto& c : cases) {
      Surface parent = pattern(), want = pattern();
      Surface sub = parent.subsurface(c.sub);
      if (c.into_parent) {
        // The expected result blits from a detached copy, which is the source exactly as it was
        // before any pixel was written.
        want.blit(sub.copy(), c.x, c.y, mode);
        parent.blit(sub, c.x, c.y, mode);
      } else {
        Surface want_sub = want.subsurface(c.sub);
        // pattern() rebuilds the parent's starting pixels in a picture that shares nothing with
        // want_sub.
        want_sub.blit(pattern(), c.x, c.y, mode);
        sub.blit(parent, c.x, c.y, mode);
      }
      // The whole parent is compared, so a stray write outside the destination area also fails.
      // ASSERT_EQ stops at the first mismatch.
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 24; ++x)
          ASSERT_EQ(parent.get_at(x, y), want.get_at(x, y))
              << "mode " << int(mode) << " sub at " << c.sub.x << "," << c.sub.y << " pixel " << x << "," << y;
    }
  }
}

TEST(SurfaceTest, WrapsABgrBufferWithoutCopy) {
  // 2 x 2 pixels, rows padded to 8 bytes.
  std::vector<std::uint8_t> buf = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  // Three bytes per pixel in blue, green, red order, with an 8-byte row stride. Pixel 1, 1 starts
  // at byte 8 + 3 = 11, so it reads 10, 11, 12 as (12, 11, 10), and alpha is always 255.
  Surface s = Surface::wrap_bgr(buf.data(), 2, 2, 8);
  EXPECT_EQ(s.get_at(0, 0), Color(3, 2, 1, 255));
  EXPECT_EQ(s.get_at(1, 1), Color(12, 11, 10, 255));
  // The picture reads the caller's bytes in place, so buf must outlive s.
  buf[0] = 99;  // blue of the first pixel
  EXPECT_EQ(s.get_at(0, 0), Color(3, 2, 99, 255));
  Surface dst = Surface::create(2, 2);
  dst.blit(s, 0, 0);
  // Pixel 1, 0 is bytes 4, 5, 6, and being opaque it is copied as is.
  EXPECT_EQ(dst.get_at(1, 0), Color(6, 5, 4, 255));
  EXPECT_EQ(s.copy().get_at(1, 1), Color(12, 11, 10, 255));
}

TEST_F(MediaTest, LoadsPngWithAlpha) {
  Surface s = Surface::load(DATA + "rgba_4x3.png");
  ASSERT_EQ(s.size(), std::make_pair(4, 3));
  EXPECT_EQ(s.get_at(0, 0), Color(255, 0, 0, 255));
  EXPECT_EQ(s.get_at(1, 0), Color(0, 255, 0, 128));
  EXPECT_EQ(s.get_at(3, 1), Color(130, 140, 150, 160));
  EXPECT_EQ(s.get_at(2, 2), Color(200, 100, 50, 25));
}

// Only a PNG tells its size before it is decoded: anything else is refused
// unread, and so is a PNG header claiming more than 8192 pixels on a side. At the
// limit the file goes on to the checks of its chunks, which find it cut short.
TEST_F(MediaTest, PictureIsRefusedUnlessItsPngHeaderIsWithinTheLimit) {
  // The process id in the name keeps parallel runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("wobblix_pictures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    // Written in binary mode so the byte strings are kept exactly.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  };
  const auto png_header = [&](const std::string& name, std::uint32_t width, std::uint32_t height) {
    test_support::write_png_header(dir / name, width, height);
    return dir / name;
  };
  // The start of a baseline JPEG whose frame claims 20000 x 20000 pixels.
  const std::string jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\x4E\x20\x4E\x20\x03\x01\x22\x00", 15);
  const std::string gif("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00", 13);
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000"/>)";
  const std::string oversized = "the picture is 20000x20000 pixels, more than 8192 on a side";
  const struct {
    std::filesystem::path path;
    std::string reason;  // empty: past the checks, so the decoder's own
  } cases[] = {
      {write("jpeg.png", jpeg), "not a PNG picture"},
      {write("gif.png", gif), "not a PNG picture"},
      {write("svg.png", svg), "not a PNG picture"},
      {write("signature_only.png", "\x89PNG\r\n\x1a\n"), "not a PNG picture"},
      {png_header("huge.png", 20000, 20000), oversized},
      {png_header("wide.png", 8193, 10), "the picture is 8193x10 pixels, more than 8192 on a side"},
      {png_header("tall.png", 10, 8193), "the picture is 10x8193 pixels, more than 8192 on a side"},
      {png_header("limit.png", 8192, 8192), ""},
  };
  // Every case must throw MediaError; a load that returns is recorded as a failure.
  for (const auto& c : cases) {
    const std::string prefix = "IMG_Load(" + c.path.string() + "): ";
    try {
      Surface::load(c.path.string());
      ADD_FAILURE() << c.path << " was taken";
    } catch (const media::MediaError& e) {
      // Past the checks, any decoder error is accepted as long as it names the call and is not one
      // of the two refusals.
      if (c.reason.empty()) {
        EXPECT_THAT(e.what(), ::testing::StartsWith(prefix)) << c.path;
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("more than"))) << c.path;
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("not a PNG"))) << c.path;
      } else {
        EXPECT_EQ(e.what(), prefix + c.reason);
      }
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_F(MediaTest, MissingOrCorruptPictureNamesTheCall) {
  const std::string missing = DATA + "no_such_picture.png";
  try {
    Surface::load(missing);
    FAIL() << "no error";
  } catch (const media::MediaError& e) {
    // The message names IMG_Load and the path, followed by the reason.
    EXPECT_NE(std::string(e.what()).find("IMG_Load(" + missing + "): "), std::string::npos) << e.what();
  }
  const auto corrupt = std::filesystem::temp_directory_path() / "wobblix_corrupt_picture.png";
  // Text that is not a picture; only the error type is checked.
  std::ofstream(corrupt) << "not a picture";
  EXPECT_THROW(Surface::load(corrupt.string()), media::MediaError);
  std::filesystem::remove(corrupt);
}
