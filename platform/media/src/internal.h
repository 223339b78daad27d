#pragma once
// Shared between the layer's own sources; never included by users of the layer.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files/regular_file.h"
#include "media/error.h"
#include "media/surface.h"

namespace media::detail {

inline constexpr std::uint32_t PIXEL_FORMAT = SDL_PIXELFORMAT_ARGB8888;

// Throws MediaError "<call>: <SDL's error text>".
[[noreturn]] void throw_sdl(const std::string& call);

// The whole of a file the user may have swapped for anything, read under the
// rule of files::read_regular_file; else throws Error "<call>: <reason>".
template <class Error = MediaError>
std::vector<std::uint8_t> read_file(const std::string& call, const std::string& path, std::uintmax_t max_bytes) {
  files::FileBytes file = files::read_regular_file(path, max_bytes);
  if (!file) throw Error(call + ": " + file.reason());
  return std::move(file.bytes);
}

// An SDL stream over `bytes`, which must outlive it; else throws Error
// "<call>: <SDL's error text>".
template <class Error = MediaError>
SDL_RWops* memory_stream(const std::vector<std::uint8_t>& bytes, const std::string& call) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) throw Error(call + ": " + SDL_GetError());
  return rw;
}

// Throws MediaError unless init() has run.
void require_init(const char* call);

// Shutdown steps run by quit(), in this order.
void display_shutdown();
void events_shutdown();
void sound_shutdown();
void fonts_shutdown();
// Closes the audio mixer (sound_shutdown() runs it).
void close_mixer();
// Sample frames in the open mixer's buffer.
int mixer_buffer_frames();

// Posts the events of every timer due at the current tick.
void fire_timers();
// Moves timer deadlines when the tick source changes from `old_now` to `new_now`.
void rebase_timers(std::uint32_t old_now, std::uint32_t new_now);
// Forgets every timer.
void clear_timers();
// Resets the real tick base (called by init()).
void reset_ticks();

// A 32-bit view of `src`: the surface itself when it is ARGB8888, else a converted copy.
class Argb {
 public:
  explicit Argb(const Surface& src);
  SDL_Surface* get() const { return view_; }

 private:
  Surface converted_;
  SDL_Surface* view_ = nullptr;
};

}  // namespace media::detail
