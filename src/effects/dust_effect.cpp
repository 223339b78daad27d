/*
 * Makes a dust puff: particles scattered near the centre of a square picture drift outward, slow,
 * shrink and fade. The constructor sizes the picture to twice max_radius and centres its rect on
 * the given point. Each update runs one particle_steps frame with a damping of 0.9 and a shrink of
 * 0.6 px. Every survivor is drawn as a smooth-scaled copy of the shared dust picture, with an
 * alpha taken from its life left. The puff kills itself once no particle remains.
 */
#include "effects/dust_effect.h"

#include <cmath>
#include <numbers>

#include "effects/particle_steps.h"
#include "media/transform.h"
#include "particle_generator.h"
#include "random.h"
#include "settings.h"

namespace {
constexpr double kDamping = 0.9;
constexpr double kShrink = 0.6;
}  // namespace

DustEffect::DustEffect(std::pair<double, double> center_, double size_multiplier_)
    : center(center_), size_multiplier(size_multiplier_) {
  // With UI_SCALE 1.0 the picture is 300 by 300 and the origin sits at 150,150.
  max_radius = static_cast<int>(150 * settings::UI_SCALE);
  image = media::Surface::create(2 * max_radius, 2 * max_radius);
  rect = image.get_rect_center(center.first, center.second);
  create_particles();
}

void DustEffect::create_particles() {
  // A size_multiplier of 1.0 gives 60 particles, each with a radius drawn from 15 to 25 plus 10.
  const int num_particles = 30 + static_cast<int>(30 * size_multiplier);
  const int extra_radius = static_cast<int>(10 * size_multiplier);
  const double origin = max_radius;
  for (int i = 0; i < num_particles; ++i) {
    const auto radius = random_gen::randint(15, 25) + extra_radius;
    const double speed = random_gen::uniform(0.5, 2);
    const double angle = random_gen::uniform(0, 2 * std::numbers::pi);
    const double dist = random_gen::uniform(0, 40);
    Particle p;
    p.vel = {speed * std::cos(angle), speed * std::sin(angle)};
    // The start offset and the velocity share one angle, so each particle moves straight away from
    // the origin.
    p.pos = {origin + dist * std::cos(angle), origin + dist * std::sin(angle)};
    p.radius = static_cast<double>(radius);
    // advance lowers life before drawing, so a life of 10 gives at most 9 drawn frames.
    p.life = static_cast<int>(random_gen::randint(10, 18));
    p.max_life = p.life;
    particles.push_back(p);
  }
}

void DustEffect::update(const sprite::UpdateArgs&) {
  // Compares the identity of the shared picture, so a replaced dust picture drops every cached
  // radius before this frame draws.
  if (pictures_source_ != DUST_PARTICLE_IMAGE.identity()) {
    pictures_.clear();
    pictures_source_ = DUST_PARTICLE_IMAGE.identity();
  }
  particle_steps::play_frame(particles, image, kDamping, kShrink,
                             [&](const Particle& p, int r) -> const media::Surface& {
                               // Whole-picture alpha only acts at the blit, so one scaled copy
                               // per radius serves every particle of every frame.
                               media::Surface& scaled_particle = pictures_.get(r, 0, [&] {
                                 return media::transform::smoothscale(DUST_PARTICLE_IMAGE, 2 * r, 2 * r);
                               });
                               // The alpha is set just before the copy is returned and blitted. A
                               // later particle of the same radius that resets it does not change
                               // pixels already drawn.
                               scaled_particle.set_alpha(particle_steps::life_alpha(p));
                               return scaled_particle;
                             });
  if (particles.empty()) kill();
}
