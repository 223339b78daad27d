#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "media/surface.h"

// Scaled particle pictures keyed by whole radius and tint. Particles of a
// burst share a few radii and (being of one age) one tint, so one copy per key
// replaces a fresh copy per particle. Owners whose copies change with age
// clear it every frame; owners whose copies do not keep it until the shared
// picture is replaced. Either way a replaced picture shows from the next frame.
class FramePictureCache {
 public:
  void clear() { pictures_.clear(); }

  template <class Make>
  media::Surface& get(int radius, std::uint32_t tint_key, Make&& make) {
    auto [it, inserted] = pictures_.try_emplace({radius, tint_key});
    if (inserted) it->second = make();
    return it->second;
  }

 private:
  std::map<std::pair<int, std::uint32_t>, media::Surface> pictures_;
};
