#pragma once
// For the media layer's tests: the samples a sound gives the mixer, and those
// SDL_mixer's own loader gives for the same file.
#include <cstdint>
#include <vector>

#include "media/sound.h"

namespace media::detail {

// The bytes the mixer plays for `sound`, in its output format.
std::vector<std::uint8_t> sound_samples(const Sound& sound);

// What Mix_LoadWAV_RW decodes `file` to, in the mixer's output format. Throws
// SoundLoadError with the mixer's reason.
std::vector<std::uint8_t> mixer_loaded_samples(const std::vector<std::uint8_t>& file);

}  // namespace media::detail
