#include "mp3_decode.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "audio_stream.h"
#include "media/sound.h"
#include "mpg123_decoder.h"

namespace media::detail {
namespace {

// What SDL_mixer takes for an MP3: an ID3v2 tag or a Layer III frame header
// first. Anything else (a WAV, a text file) is no MP3, whatever the decoder
// might find further on.
bool starts_like_mp3(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4) return false;
  if (bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return true;
  return bytes[0] == 0xFF && (bytes[1] & 0xE6) == 0xE2;
}

// SDL's resampler rounds at every step, so each step takes what SDL_mixer's
// own loader reads (a mixer buffer of 16-bit stereo) to resample as it did;
// kept to whole sample frames of every format.
std::size_t step_bytes(int buffer_frames) {
  const std::size_t bytes = static_cast<std::size_t>(std::max(buffer_frames, 0)) * 4;
  return std::max<std::size_t>((bytes + 7) / 8 * 8, 64);
}

AudioStream stream_for(const PcmFormat& from, const MixerFormat& to) {
  return AudioStream(from.sdl_format, from.channels, static_cast<int>(from.rate), to.format, to.channels, to.rate);
}

}  // namespace

std::vector<std::uint8_t> decode_mp3(const std::vector<std::uint8_t>& bytes, const MixerFormat& to,
                                     double max_seconds, const std::string& call) {
  const auto refuse = [&](const std::string& reason) { return SoundLoadError(call + ": " + reason); };
  if (!starts_like_mp3(bytes)) throw refuse("not an MP3 sound");
  try {
    Mpg123Decoder decoder(bytes.data(), bytes.size());
    std::optional<PcmFormat> from = decoder.format();
    if (!from) throw refuse("not an MP3 sound");
    // SDL_mixer reads the format, then seeks to the start to play. Decoding
    // from there rounds a few samples of some files one step apart from
    // decoding straight on, so take the same path to keep every sample.
    decoder.rewind();
    AudioStream stream = stream_for(*from, to);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> step(step_bytes(to.buffer_frames));
    double seconds_before = 0;  // in earlier formats
    long long frames = 0;       // in the current one
    for (;;) {
      std::size_t got = 0;
      Mpg123Decoder::Status status = Mpg123Decoder::Status::done;
      try {
        status = decoder.read(step.data(), step.size(), got);
      } catch (const MediaError&) {
        // Damage the decoder cannot get past ends the sound there, as it did
        // in the mixer's own loader; with nothing before it there is no sound.
        if (seconds_before == 0 && frames == 0) throw;
        break;
      }
      if (status == Mpg123Decoder::Status::new_format) {
        // Whatever the old stream holds back belongs to the sound.
        stream.flush();
        stream.drain_into(out);
        seconds_before += static_cast<double>(frames) / from->rate;
        frames = 0;
        from = decoder.format();
        if (!from) throw refuse("mpg123_getformat: no format the mixer takes");
        stream = stream_for(*from, to);
        continue;
      }
      frames += static_cast<long long>(got / static_cast<std::size_t>(from->bytes_per_frame));
      if (seconds_before + static_cast<double>(frames) / from->rate > max_seconds) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "the sound lasts more than %.0f s", max_seconds);
        throw refuse(reason);
      }
      stream.put(step.data(), got);
      stream.drain_into(out);
      if (status == Mpg123Decoder::Status::done) break;
    }
    stream.flush();
    stream.drain_into(out);
    if (out.empty()) throw refuse("not an MP3 sound");
    return out;
  } catch (const SoundLoadError&) {
    throw;
  } catch (const MediaError& e) {
    throw refuse(e.what());
  }
}

}  // namespace media::detail
