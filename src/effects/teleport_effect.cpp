/*
 * Makes the teleport burst: 50 stars that shrink by 0.75 px and slow by 0.9 per frame while
 * tinting from violet toward blue over 30 frames. Stars either start on a ring and move inward,
 * or, when reverse is set, start near the centre and move outward. Each update rebuilds the tinted
 * pictures, runs one particle_steps frame and kills the burst once every star is spent.
 */
#include "effects/teleport_effect.h"

#include <cmath>
#include <numbers>

#include "effects/particle_steps.h"
#include "particle_generator.h"
#include "random.h"
#include "settings.h"

namespace {
constexpr int kNumParticles = 50;
constexpr double kDamping = 0.9;
constexpr double kShrink = 0.75;
constexpr int kLife = 30;
constexpr media::Color kColorStart{150, 0, 255, 255};
constexpr media::Color kColorEnd{0, 0, 255, 0};
}  // namespace

TeleportEffect::TeleportEffect(std::pair<double, double> center_, bool reverse_) : center(center_) {
  // With UI_SCALE 1.0 the picture is 300 by 300 and the origin sits at 150,150.
  max_radius = static_cast<int>(150 * settings::UI_SCALE);
  image = media::Surface::create(2 * max_radius, 2 * max_radius);
  rect = image.get_rect_center(center.first, center.second);
  // Must come before create_particles, which reads reverse to choose the start positions and the
  // direction.
  reverse = reverse_;
  create_particles();
}

void TeleportEffect::create_particles() {
  const double origin = max_radius;
  for (int i = 0; i < kNumParticles; ++i) {
    const auto radius = random_gen::randint(10, 30);
    const double speed = random_gen::uniform(1, 4);
    const double angle = random_gen::uniform(0, 2 * std::numbers::pi);
    Particle p;
    double dist = 0.0;
    if (reverse) {
      // Reappearing: outward from near the centre.
      dist = random_gen::uniform(0, 100);
      p.vel = {speed * std::cos(angle), speed * std::sin(angle)};
    } else {
      // Vanishing: inward from a ring that keeps each star inside the picture.
      dist = random_gen::uniform(0.5 * max_radius, static_cast<double>(max_radius - radius));
      // The negated velocity sends each star back toward the centre.
      p.vel = {-speed * std::cos(angle), -speed * std::sin(angle)};
    }
    p.pos = {origin + dist * std::cos(angle), origin + dist * std::sin(angle)};
    p.radius = static_cast<double>(radius);
    p.color_start = kColorStart;
    p.color_end = kColorEnd;
    p.life = p.max_life = kLife;
    particles.push_back(p);
  }
}

void TeleportEffect::update(const sprite::UpdateArgs&) {
  // Tints change each frame with age, so last frame's copies are dropped.
  pictures_.clear();
  particle_steps::play_frame(particles, image, kDamping, kShrink,
                             [&](const Particle& p, int r) -> const media::Surface& {
                               // The tint key covers all four channels, so stars of the same age
                               // and radius share one picture.
                               return pictures_.get(TELEPORT_PARTICLE_IMAGE, r, particle_steps::tint_at_age(p));
                             });
  if (particles.empty()) kill();
}
