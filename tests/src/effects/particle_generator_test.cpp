/*
 * Checks the three shared particle pictures that create_particle_image,
 * create_teleport_particle_image and create_dust_particle_image write into
 * EXPLOSION_PARTICLE_IMAGE, TELEPORT_PARTICLE_IMAGE and DUST_PARTICLE_IMAGE. Each test calls a
 * maker itself and then reads pixels back with get_at, comparing sizes, exact colours and counts
 * of written pixels. The pictures are globals, so a test reads only what it has just made, and the
 * last test shows that a later call replaces the earlier picture.
 */
#include "particle_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/color.h"

namespace {

using media::Color;

// The value of an untouched pixel; written_pixels skips any pixel equal to it, so a maker that
// writes exactly (0, 0, 0, 0) is not counted as writing.
constexpr Color kTransparent{0, 0, 0, 0};

// Pixels a maker wrote: anything but the untouched (0, 0, 0, 0).
int written_pixels(const media::Surface& s, int* with_zero_alpha = nullptr) {
  int count = 0;
  int zero_alpha = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const Color c = s.get_at(x, y);
      if (c == kTransparent) continue;
      ++count;
      if (c.a == 0) ++zero_alpha;
    }
  }
  // The out parameter is optional: with null only the total is returned.
  if (with_zero_alpha) *with_zero_alpha = zero_alpha;
  return count;
}

TEST(ParticleImages, ExplosionDiscAsMadeAtStartUp) {
  create_particle_image();
  const media::Surface& img = EXPLOSION_PARTICLE_IMAGE;
  // The default explosion radius gives a 40 by 40 picture, twice the radius on each side.
  ASSERT_EQ(img.size(), std::make_pair(40, 40));
  EXPECT_EQ(img.get_at(20, 20), Color(255, 255, 255, 255));
  // 20 * 20 is not less than 400: the rim column stays untouched.
  EXPECT_EQ(img.get_at(0, 20), kTransparent);
  EXPECT_EQ(img.get_at(20, 0), kTransparent);
  EXPECT_EQ(img.get_at(1, 20), Color(255, 255, 255, 12));
  EXPECT_EQ(img.get_at(39, 20), Color(255, 255, 255, 12));

  // Expected alphas along the middle row, rising from 12 at column 1 to 255 at the centre column
  // 20; the loop checks each value on both sides through 40 - x.
  const std::vector<int> left_half = {12,  25,  38,  50,  63,  76,  89,  102, 114, 127,
                                      140, 153, 165, 178, 191, 204, 216, 229, 242, 255};
  for (int x = 1; x <= 20; ++x) {
    EXPECT_EQ(img.get_at(x, 20).a, left_half[x - 1]) << "column " << x;
    EXPECT_EQ(img.get_at(40 - x, 20).a, left_half[x - 1]) << "column " << 40 - x;
  }

  int zero_alpha = 0;
  // Of the 1245 written pixels, 8 carry alpha 0 but a non-zero colour, so they still count as
  // written.
  EXPECT_EQ(written_pixels(img, &zero_alpha), 1245);
  EXPECT_EQ(zero_alpha, 8);  // near the rim: written, keeping the disc's colour
}

TEST(ParticleImages, DustDiscAsMadeAtStartUp) {
  create_dust_particle_image(32);
  const media::Surface& img = DUST_PARTICLE_IMAGE;
  ASSERT_EQ(img.size(), std::make_pair(64, 64));
  EXPECT_EQ(img.get_at(32, 32), Color(160, 140, 120, 180));
  // As with the explosion disc, the rim column at x = 0 is left untouched.
  EXPECT_EQ(img.get_at(0, 32), kTransparent);
  EXPECT_EQ(img.get_at(1, 32), Color(160, 140, 120, 5));
  EXPECT_EQ(img.get_at(63, 32), Color(160, 140, 120, 5));
  int zero_alpha = 0;
  EXPECT_EQ(written_pixels(img, &zero_alpha), 3205);
  EXPECT_EQ(zero_alpha, 32);
}

// With no argument the dust radius is 16, so the picture is 32 by 32 and its centre is (16, 16).
TEST(ParticleImages, DustDefaultRadiusIsSixteen) {
  create_dust_particle_image();
  ASSERT_EQ(DUST_PARTICLE_IMAGE.size(), std::make_pair(32, 32));
  EXPECT_EQ(DUST_PARTICLE_IMAGE.get_at(16, 16), Color(160, 140, 120, 180));
}

TEST(ParticleImages, StarHasItsTipsAndNotchesWhereExpected) {
  create_teleport_particle_image();
  const media::Surface& img = TELEPORT_PARTICLE_IMAGE;
  ASSERT_EQ(img.size(), std::make_pair(20, 20));
  const Color white{255, 255, 255, 255};
  EXPECT_EQ(img.get_at(10, 10), white);  // centre
  EXPECT_EQ(img.get_at(10, 1), white);   // just below the top tip (10, 0)
  EXPECT_EQ(img.get_at(15, 17), white);  // lower right tip, vertex 4
  EXPECT_EQ(img.get_at(4, 17), white);   // lower left tip, vertex 6
  EXPECT_EQ(img.get_at(10, 17), kTransparent);  // between the two legs, below vertex 5
  // The four corners lie outside the star.
  for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}}) {
    EXPECT_EQ(img.get_at(x, y), kTransparent) << x << "," << y;
  }
  // Written without blending: every pixel is opaque white or untouched.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const Color c = img.get_at(x, y);
      EXPECT_TRUE(c == white || c == kTransparent) << x << "," << y;
    }
  }
}

// The explosion and dust pictures are twice the argument wide, the teleport star exactly the
// argument.
TEST(ParticleImages, MakingAgainReplacesTheSharedPicture) {
  create_particle_image(5);
  create_teleport_particle_image(8);
  create_dust_particle_image(3);
  EXPECT_EQ(EXPLOSION_PARTICLE_IMAGE.size(), std::make_pair(10, 10));
  EXPECT_EQ(TELEPORT_PARTICLE_IMAGE.size(), std::make_pair(8, 8));
  EXPECT_EQ(DUST_PARTICLE_IMAGE.size(), std::make_pair(6, 6));
  // Making with the default again restores the 40 by 40 disc and its opaque centre.
  create_particle_image();
  EXPECT_EQ(EXPLOSION_PARTICLE_IMAGE.size(), std::make_pair(40, 40));
  EXPECT_EQ(EXPLOSION_PARTICLE_IMAGE.get_at(20, 20), Color(255, 255, 255, 255));
}

}  // namespace
