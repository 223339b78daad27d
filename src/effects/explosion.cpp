/*
 * Makes an explosion. Sparks start at the picture's centre, fly outward, slow by 0.95 per frame
 * and shrink, turning from yellow toward red-orange over 60 frames. max_radius sets the picture
 * size, and through size_factor it also sets the count, size, speed and shrink of the sparks. Each
 * update rebuilds the tinted pictures, runs one particle_steps frame and kills the burst when no
 * spark remains.
 */
#include "effects/explosion.h"

#include <cmath>
#include <numbers>

#include "effects/particle_steps.h"
#include "particle_generator.h"
#include "random.h"
#include "settings.h"

namespace {
constexpr double kDamping = 0.95;
constexpr int kLife = 60;
constexpr media::Color kColorStart{255, 255, 100, 255};
constexpr media::Color kColorEnd{255, 69, 0, 0};
}  // namespace

Explosion::Explosion(std::pair<double, double> center_, double scale) : center(center_) {
  // A scale of 1.0 with UI_SCALE 1.0 gives max_radius 300, a 600 by 600 picture and a size_factor
  // of 1.
  max_radius = static_cast<int>(300 * scale * settings::UI_SCALE);
  image = media::Surface::create(2 * max_radius, 2 * max_radius);
  rect = image.get_rect_center(center.first, center.second);
  create_particles();
}

void Explosion::create_particles() {
  const double s = size_factor();
  const int num_particles = static_cast<int>(100 * (s * s));  // s squared first: R 210 gives 48, not 49
  const double origin = max_radius;
  for (int i = 0; i < num_particles; ++i) {
    // At a size factor of 0.5, radii are drawn from 10 to 20 and speeds from 1.5 to 5 px per
    // frame.
    const auto radius = random_gen::randint(static_cast<int>(20 * s), static_cast<int>(40 * s));
    const double speed = random_gen::uniform(3, 10) * s;
    const double angle = random_gen::uniform(0, 2 * std::numbers::pi);
    Particle p;
    p.vel = {speed * std::cos(angle), speed * std::sin(angle)};
    p.pos = {origin, origin};
    p.radius = static_cast<double>(radius);
    p.color_start = kColorStart;
    p.color_end = kColorEnd;
    p.life = p.max_life = kLife;
    particles.push_back(p);
  }
}

void Explosion::update(const sprite::UpdateArgs&) {
  // Tints change every frame as the sparks age, so last frame's copies are dropped first.
  pictures_.clear();
  // The shrink scales with size: at size_factor 1 a spark loses 0.5 px per frame.
  particle_steps::play_frame(particles, image, kDamping, 0.5 * size_factor(),
                             [&](const Particle& p, int r) -> const media::Surface& {
                               media::Color tint = particle_steps::tint_at_age(p);
                               tint.a = 255;  // sparks change colour and shrink but never fade
                               return pictures_.get(EXPLOSION_PARTICLE_IMAGE, r, tint);
                             });
  if (particles.empty()) kill();
}
