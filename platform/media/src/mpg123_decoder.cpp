/*
 * Decodes an MP3 held in memory with libmpg123 and reports its samples in SDL audio formats. The
 * constructor creates a handle, makes it quiet and gapless, points its reads and seeks at a
 * heap-held Source over the caller's bytes, allows only formats SDL can take, and opens the
 * stream. After that, format() tells the current output format, read() pulls decoded bytes and
 * signals format changes and the end, and rewind() returns to the first sample. Every failing
 * libmpg123 call throws MediaError through fail().
 */
#include "mpg123_decoder.h"

#include <SDL.h>
#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <string>
#include <utility>

#include "media/error.h"

// Since 1.27 a handle needs no mpg123_init() first.
static_assert(MPG123_API_VERSION >= 46, "libmpg123 1.27 or newer is needed");

namespace media::detail {

// The caller's bytes, with `at` as the cursor; read_source and seek_source keep `at` within
// 0..size.
struct Mpg123Decoder::Source {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

namespace {

using Source = Mpg123Decoder::Source;

// Copies whatever remains, up to `bytes`: with size 100, at 90 and a request of 64, it gives 10
// and leaves `at` at 100, after which every read gives 0.
mpg123_ssize_t read_source(void* handle, void* out, std::size_t bytes) {
  auto* s = static_cast<Source*>(handle);
  const std::size_t n = std::min(bytes, s->size - s->at);
  std::copy_n(s->data + s->at, n, static_cast<std::uint8_t*>(out));
  s->at += n;
  return static_cast<mpg123_ssize_t>(n);
}

// Returns the new offset, or -1 for an unknown whence or a target outside 0..size; seeking exactly
// to size is allowed. Example: SEEK_END with offset -10 on 100 bytes lands at 90.
off_t seek_source(void* handle, off_t offset, int whence) {
  auto* s = static_cast<Source*>(handle);
  off_t to = offset;
  if (whence == SEEK_CUR) {
    to += static_cast<off_t>(s->at);
  } else if (whence == SEEK_END) {
    to += static_cast<off_t>(s->size);
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (to < 0 || to > static_cast<off_t>(s->size)) return -1;
  s->at = static_cast<std::size_t>(to);
  return to;
}

// Multibyte encodings map to SDL's native-byte-order formats; 0 means SDL has no match, which
// format() turns into no format.
std::uint16_t sdl_format(int encoding) {
  switch (encoding) {
    case MPG123_ENC_SIGNED_8: return AUDIO_S8;
    case MPG123_ENC_UNSIGNED_8: return AUDIO_U8;
    case MPG123_ENC_SIGNED_16: return AUDIO_S16SYS;
    case MPG123_ENC_UNSIGNED_16: return AUDIO_U16SYS;
    case MPG123_ENC_SIGNED_32: return AUDIO_S32SYS;
    case MPG123_ENC_FLOAT_32: return AUDIO_F32SYS;
    default: return 0;
  }
}

// MPG123_ERR keeps its reason in the handle, so the handle's text is used; other codes, and any
// code without a handle (mpg123_new failing), get the library's fixed text for that code.
[[noreturn]] void fail(const std::string& call, mpg123_handle* handle, int code) {
  const char* why = code == MPG123_ERR && handle ? mpg123_strerror(handle) : mpg123_plain_strerror(code);
  throw MediaError(call + ": " + why);
}

}  // namespace

Mpg123Decoder::Mpg123Decoder(const std::uint8_t* data, std::size_t size)
    : source_(std::make_unique<Source>(Source{data, size})) {
  int code = MPG123_OK;
  handle_ = mpg123_new(nullptr, &code);
  if (!handle_) fail("mpg123_new", nullptr, code);
  // The console is the player's: no warnings about damaged frames or tags.
  code = mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  if (code != MPG123_OK) fail("mpg123_param", handle_, code);
  code = mpg123_replace_reader_handle(handle_, read_source, seek_source, nullptr);
  if (code != MPG123_OK) fail("mpg123_replace_reader_handle", handle_, code);
  // The formats SDL_mixer offers, so the decoder picks the same output as the
  // mixer's own loader (and the mixer's samples stay as they were).
  code = mpg123_format_none(handle_);
  if (code != MPG123_OK) fail("mpg123_format_none", handle_, code);
  const long* rates = nullptr;
  std::size_t count = 0;
  // The library's list of standard rates, each of which is then allowed below.
  mpg123_rates(&rates, &count);
  const int encodings = MPG123_ENC_SIGNED_8 | MPG123_ENC_UNSIGNED_8 | MPG123_ENC_SIGNED_16 |
                        MPG123_ENC_UNSIGNED_16 | MPG123_ENC_SIGNED_32 | MPG123_ENC_FLOAT_32;
  // Each rate takes mono and stereo in the six encodings sdl_format() maps, so the decoder never
  // picks an output that format() would reject.
  for (std::size_t i = 0; i < count; ++i) {
    code = mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, encodings);
    if (code != MPG123_OK) fail("mpg123_format", handle_, code);
  }
  // source_.get() becomes the `handle` that read_source and seek_source receive.
  code = mpg123_open_handle(handle_, source_.get());
  if (code != MPG123_OK) fail("mpg123_open_handle", handle_, code);
}

Mpg123Decoder::~Mpg123Decoder() {
  if (!handle_) return;
  mpg123_close(handle_);
  mpg123_delete(handle_);
}

Mpg123Decoder::Mpg123Decoder(Mpg123Decoder&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), source_(std::move(other.source_)) {}

// The old state moves into `gone`, whose destructor closes and deletes the old handle when the
// block ends.
Mpg123Decoder& Mpg123Decoder::operator=(Mpg123Decoder&& other) noexcept {
  if (this != &other) {
    Mpg123Decoder gone(std::move(*this));
    handle_ = std::exchange(other.handle_, nullptr);
    source_ = std::move(other.source_);
  }
  return *this;
}

std::optional<PcmFormat> Mpg123Decoder::format() {
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return std::nullopt;
  const std::uint16_t format = sdl_format(encoding);
  if (format == 0 || rate <= 0 || channels <= 0) return std::nullopt;
  // Bytes per frame are channels times the encoding's size: stereo 16-bit gives 2 * 2 = 4.
  return PcmFormat{rate, channels, format, channels * mpg123_encsize(encoding)};
}

void Mpg123Decoder::rewind() {
  const off_t at = mpg123_seek(handle_, 0, SEEK_SET);
  // A negative offset is libmpg123's error code and is passed on as such.
  if (at < 0) fail("mpg123_seek", handle_, static_cast<int>(at));
}

Mpg123Decoder::Status Mpg123Decoder::read(std::uint8_t* out, std::size_t capacity, std::size_t& got) {
  // Cleared first so that `got` reads 0 when the call throws.
  got = 0;
  const int code = mpg123_read(handle_, out, capacity, &got);
  switch (code) {
    case MPG123_OK: return Status::samples;
    case MPG123_NEW_FORMAT: return Status::new_format;
    case MPG123_DONE: return Status::done;
    default: fail("mpg123_read", handle_, code);
  }
}

}  // namespace media::detail
