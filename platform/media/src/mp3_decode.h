#pragma once
// An MP3 decoded for the mixer, within a length limit.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace media::detail {

// The mixer's output: what Mix_QuerySpec tells, and the sample frames of its
// buffer.
struct MixerFormat {
  int rate = 0;
  SDL_AudioFormat format = 0;
  int channels = 0;
  int buffer_frames = 0;
};

// The samples of the MP3 in `bytes`, converted to `to`. Decoding goes a few
// frames at a time and stops once the decoder has given more than
// `max_seconds`, so no file costs more than that much sound, whatever its
// headers claim. Throws SoundLoadError "<call>: <reason>" for data that is not
// an MP3, that lasts too long or that the decoder fails on.
std::vector<std::uint8_t> decode_mp3(const std::vector<std::uint8_t>& bytes, const MixerFormat& to,
                                     double max_seconds, const std::string& call);

}  // namespace media::detail
