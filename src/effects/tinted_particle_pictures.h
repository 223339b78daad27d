#pragma once
#include "effects/frame_picture_cache.h"
#include "effects/particle_steps.h"
#include "media/color.h"
#include "media/surface.h"
#include "media/transform.h"

// Plain-scaled, tinted copies of a shared particle picture for one frame, one
// per whole radius and tint. Clear it at the start of every frame.
class TintedParticlePictures {
 public:
  void clear() { cache_.clear(); }

  const media::Surface& get(const media::Surface& shared, int r, media::Color tint) {
    return cache_.get(r, particle_steps::color_key(tint), [&] {
      media::Surface picture = media::transform::scale(shared, 2 * r, 2 * r);
      particle_steps::tint_picture(picture, tint, scratch_);
      return picture;
    });
  }

 private:
  media::Surface scratch_;  // reused by every particle of every frame
  FramePictureCache cache_;
};
