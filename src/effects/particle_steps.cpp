/*
 * Holds the per-particle helpers that play_frame and the bursts call: aging and moving, colour by
 * age, alpha by life, tinting a scaled picture and blitting it around a particle's position.
 */
#include "effects/particle_steps.h"

namespace particle_steps {

int advance(Particle& particle, double damping, double shrink) {
  // Life drops before the check. A particle created with life 30 is drawn on 29 frames, and the
  // update in which it reaches 0 does not move it.
  particle.life -= 1;
  if (particle.life <= 0) return 0;
  particle.pos.x += particle.vel.x;
  particle.pos.y += particle.vel.y;
  particle.vel *= damping;
  particle.radius -= shrink;
  // Truncated, so a radius of 0.9 gives 0 and the particle is dropped.
  const int r = static_cast<int>(particle.radius);
  return r > 0 ? r : 0;
}

media::Color tint_at_age(const Particle& particle) {
  // t runs from 0 at birth toward 1 at death; with max_life 60 and life 45, t is 0.25.
  const double t = 1.0 - static_cast<double>(particle.life) / particle.max_life;
  const auto mix = [t](std::uint8_t from, std::uint8_t to) {
    // Cast through int, so going from 255 to 69 at t 0.25 gives 208.5, stored as 208.
    return static_cast<std::uint8_t>(static_cast<int>(from + (to - from) * t));
  };
  const media::Color& a = particle.color_start;
  const media::Color& b = particle.color_end;
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

std::uint8_t life_alpha(const Particle& particle) {
  const double life_left = static_cast<double>(particle.life) / particle.max_life;
  // A life of 9 out of 18 gives 127.
  return static_cast<std::uint8_t>(static_cast<int>(255 * life_left));
}

void tint_picture(media::Surface& picture, media::Color tint, media::Surface& scratch) {
  const int w = picture.width();
  const int h = picture.height();
  // Scratch only grows. A smaller picture reuses the larger scratch, and only its top-left w by h
  // area is filled.
  if (scratch.empty() || scratch.width() < w || scratch.height() < h) {
    scratch = media::Surface::create(w, h);
  }
  const media::Rect area{0, 0, w, h};
  scratch.fill(tint, area);
  // The multiply blend scales each channel of the picture by the matching channel of the tint.
  picture.blit(scratch, 0, 0, area, media::BlendMode::Multiply);
}

void blit_centered(media::Surface& image, const media::Surface& picture, const Particle& particle,
                   int r) {
  image.blit(picture, static_cast<int>(particle.pos.x - r), static_cast<int>(particle.pos.y - r));
}

}  // namespace particle_steps
