#pragma once
// SDL's converter between two audio formats, rates and channel counts.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media::detail {

// Move-only. Failing calls throw MediaError naming the call and SDL's reason.
class AudioStream {
 public:
  AudioStream(SDL_AudioFormat from_format, int from_channels, int from_rate, SDL_AudioFormat to_format,
              int to_channels, int to_rate);
  ~AudioStream();
  AudioStream(AudioStream&& other) noexcept;
  AudioStream& operator=(AudioStream&& other) noexcept;
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  void put(const std::uint8_t* data, std::size_t bytes);
  // Converts what is still held back (a resampler's last input): the end of the input.
  void flush();
  // Appends every converted byte ready so far to `out`.
  void drain_into(std::vector<std::uint8_t>& out);

 private:
  SDL_AudioStream* stream_ = nullptr;
};

}  // namespace media::detail
