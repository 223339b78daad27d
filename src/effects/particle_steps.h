#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "effects/particle.h"
#include "media/color.h"
#include "media/surface.h"

// The frame steps that the three bursts share.
namespace particle_steps {

// Ages, moves, damps and shrinks the particle. Returns the whole radius to draw
// it with, or 0 when it is spent (out of life or below one pixel).
int advance(Particle& particle, double damping, double shrink);

// Colour between color_start and color_end at the particle's age, each
// component cut toward zero.
media::Color tint_at_age(const Particle& particle);

// The colour as one number, for keying pictures by tint.
inline std::uint32_t color_key(media::Color c) {
  return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Whole-picture alpha of a dust particle: 255 times the share of life left.
std::uint8_t life_alpha(const Particle& particle);

// Multiplies `picture` channel by channel with `tint`. `scratch` is reused
// between calls and grows to the largest picture seen.
void tint_picture(media::Surface& picture, media::Color tint, media::Surface& scratch);

// Blends `picture` into `image` with its top-left corner at pos - r, cut toward zero.
void blit_centered(media::Surface& image, const media::Surface& picture, const Particle& particle,
                   int r);

// One frame of a burst: clears `image`, advances every particle, drops the
// spent ones and blends each survivor's picture, draw(particle, r), into
// `image`. The caller removes the burst once `particles` is empty.
template <class Draw>
void play_frame(std::vector<Particle>& particles, media::Surface& image, double damping, double shrink,
                Draw&& draw) {
  image.fill({0, 0, 0, 0});
  std::vector<Particle> remaining_particles;
  remaining_particles.reserve(particles.size());
  for (Particle& p : particles) {
    const int r = advance(p, damping, shrink);
    if (r == 0) continue;
    blit_centered(image, draw(p, r), p, r);
    remaining_particles.push_back(p);
  }
  particles = std::move(remaining_particles);
}

}  // namespace particle_steps
