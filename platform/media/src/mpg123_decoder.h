#pragma once
// libmpg123 over a file held in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

struct mpg123_handle_struct;

namespace media::detail {

// Decoded samples as they come out of the decoder: interleaved, in an SDL
// audio format.
struct PcmFormat {
  long rate = 0;
  int channels = 0;
  std::uint16_t sdl_format = 0;
  int bytes_per_frame = 0;  // one sample of every channel
};

// One decoder on `size` bytes at `data`, which must outlive it. It prints
// nothing, trims the encoder's delay and padding when the file records them
// (gapless), and may give any rate, mono or stereo, in any sample format SDL
// knows, as SDL_mixer's own MP3 loader lets it. Move-only. Failing calls throw
// MediaError naming the call and the decoder's reason.
class Mpg123Decoder {
 public:
  enum class Status { samples, new_format, done };

  Mpg123Decoder(const std::uint8_t* data, std::size_t size);
  ~Mpg123Decoder();
  Mpg123Decoder(Mpg123Decoder&& other) noexcept;
  Mpg123Decoder& operator=(Mpg123Decoder&& other) noexcept;
  Mpg123Decoder(const Mpg123Decoder&) = delete;
  Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

  // The format of the samples to come; none when the data holds no frame the
  // decoder can read.
  std::optional<PcmFormat> format();
  // Back to the first sample.
  void rewind();
  // Decodes into `out`, at most `capacity` bytes, and sets `got` (samples may
  // come with Status::done too). After Status::new_format, which brings no
  // samples, format() tells the new format.
  Status read(std::uint8_t* out, std::size_t capacity, std::size_t& got);

  struct Source;

 private:
  mpg123_handle_struct* handle_ = nullptr;
  std::unique_ptr<Source> source_;  // where the handle reads from; never moves
};

}  // namespace media::detail
