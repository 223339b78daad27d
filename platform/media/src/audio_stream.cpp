/*
 * Wraps one SDL_AudioStream: put feeds bytes in, flush marks the end of input so held-back samples
 * get converted, and drain_into appends whatever output is ready. A move hands the stream over and
 * leaves the source null, which the destructor skips.
 */
#include "audio_stream.h"

#include <utility>

#include "internal.h"

namespace media::detail {

AudioStream::AudioStream(SDL_AudioFormat from_format, int from_channels, int from_rate, SDL_AudioFormat to_format,
                         int to_channels, int to_rate)
    : stream_(SDL_NewAudioStream(from_format, static_cast<Uint8>(from_channels), from_rate, to_format,
                                 static_cast<Uint8>(to_channels), to_rate)) {
  if (!stream_) throw_sdl("SDL_NewAudioStream");
}

AudioStream::~AudioStream() {
  if (stream_) SDL_FreeAudioStream(stream_);
}

AudioStream::AudioStream(AudioStream&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}

AudioStream& AudioStream::operator=(AudioStream&& other) noexcept {
  if (this != &other) {
    // Moving the old stream into a temporary frees it when the temporary leaves scope, before
    // other's stream is taken.
    AudioStream gone(std::move(*this));
    stream_ = std::exchange(other.stream_, nullptr);
  }
  return *this;
}

void AudioStream::put(const std::uint8_t* data, std::size_t bytes) {
  // A put of zero bytes never reaches SDL.
  if (bytes > 0 && SDL_AudioStreamPut(stream_, data, static_cast<int>(bytes)) != 0) throw_sdl("SDL_AudioStreamPut");
}

void AudioStream::flush() {
  if (SDL_AudioStreamFlush(stream_) != 0) throw_sdl("SDL_AudioStreamFlush");
}

void AudioStream::drain_into(std::vector<std::uint8_t>& out) {
  const int ready = SDL_AudioStreamAvailable(stream_);
  if (ready <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(ready));
  // Out grows by what SDL reports ready and then shrinks to what SDL actually returned; for
  // example, 4096 ready and 4000 got leaves out at at + 4000.
  const int got = SDL_AudioStreamGet(stream_, out.data() + at, ready);
  if (got < 0) throw_sdl("SDL_AudioStreamGet");
  out.resize(at + static_cast<std::size_t>(got));
}

}  // namespace media::detail
