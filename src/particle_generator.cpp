/*
 * Builds the three shared particle pictures and stores each in its ReplaceablePicture global,
 * which gives it a new identity on every assignment. The two discs share make_soft_disc and differ
 * only in radius, colour and peak alpha. The star is one filled polygon of ten alternating outer
 * and inner vertices.
 */
#include "particle_generator.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "media/draw.h"

namespace {

// Alpha falls linearly from `peak_alpha` at pixel (r, r) to 0 at the rim.
media::Surface make_soft_disc(int radius, media::Color color, int peak_alpha) {
  const int diameter = 2 * radius;
  media::Surface picture = media::Surface::create(diameter, diameter);
  for (int y = 0; y < diameter; ++y) {
    for (int x = 0; x < diameter; ++x) {
      const int dx = x - radius;
      const int dy = y - radius;
      const int distance_sq = dx * dx + dy * dy;
      // The strict test leaves rim pixels, and every pixel outside the circle, unwritten.
      if (distance_sq < radius * radius) {
        const double fade = 1.0 - std::sqrt(static_cast<double>(distance_sq)) / radius;
        // Both casts truncate. For example, with radius 20 and peak 255, pixel (20, 30) is 10 away
        // from the centre, so fade is 0.5 and alpha is 127.
        color.a = static_cast<std::uint8_t>(static_cast<int>(peak_alpha * fade));
        picture.set_at(x, y, color);
      }
    }
  }
  return picture;
}

}  // namespace

void create_particle_image(int radius) {
  EXPLOSION_PARTICLE_IMAGE = make_soft_disc(radius, {255, 255, 255}, 255);
}

void create_dust_particle_image(int radius) {
  DUST_PARTICLE_IMAGE = make_soft_disc(radius, {160, 140, 120}, 180);
}

void create_teleport_particle_image(int size) {
  media::Surface picture = media::Surface::create(size, size);
  constexpr int num_points = 5;
  const double center_x = size / 2.0;
  const double center_y = size / 2.0;
  const double outer_radius = size / 2.0;
  // For a size of 20, the outer radius is 10 and the notches sit at radius 4.
  const double inner_radius = outer_radius / 2.5;
  std::vector<media::Vec2> points;
  for (int i = 0; i < 2 * num_points; ++i) {
    // Vertex 0 is the top tip; tips and notches alternate clockwise on screen.
    const double angle = i * std::numbers::pi / num_points - std::numbers::pi / 2;
    const double radius = (i % 2 == 0) ? outer_radius : inner_radius;
    points.emplace_back(center_x + radius * std::cos(angle), center_y + radius * std::sin(angle));
  }
  media::draw::polygon(picture, {255, 255, 255, 255}, points);
  TELEPORT_PARTICLE_IMAGE = std::move(picture);
}
