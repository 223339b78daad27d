/*
 * Opens and closes the SDL_mixer audio device on top of an initialised media layer. File-level
 * state records whether the device is open and its buffer size; detail::mixer_buffer_frames reads
 * it and close_mixer resets it. Calling init again while open does nothing, and a failed open
 * undoes Mix_Init and the audio subsystem so a later call can try again.
 */
#include <SDL_mixer.h>

#include "internal.h"
#include "media/life.h"

namespace media::mixer {
namespace {

bool open = false;
int buffer_frames = 0;

}  // namespace

void init(int frequency, int size, int channels, int buffer) {
  detail::require_init("mixer::init");
  if (open) return;
  Uint16 format = AUDIO_S16SYS;
  // A negative size means signed and a positive one unsigned, except 32, which is float. For
  // example, -16 gives signed 16-bit samples in native byte order.
  switch (size) {
    case 8: format = AUDIO_U8; break;
    case -8: format = AUDIO_S8; break;
    case 16: format = AUDIO_U16SYS; break;
    case -16: format = AUDIO_S16SYS; break;
    case 32: format = AUDIO_F32SYS; break;
    case -32: format = AUDIO_S32SYS; break;
    default: throw ValueError("mixer::init: unsupported sample size " + std::to_string(size));
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) detail::throw_sdl("SDL_InitSubSystem(AUDIO)");
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(frequency, format, channels, buffer) != 0) {
    const std::string why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw MediaError("Mix_OpenAudio: " + why);
  }
  open = true;
  // SDL_mixer lets the device change its rate and channels, never its buffer.
  buffer_frames = buffer;
}

void set_num_channels(int count) {
  if (!open) throw MediaError("mixer::set_num_channels: mixer not open");
  Mix_AllocateChannels(count);
}

// A count of -1 asks SDL_mixer for the current number of channels without changing it.
int get_num_channels() { return open ? Mix_AllocateChannels(-1) : 0; }

bool is_open() { return open; }

}  // namespace media::mixer

namespace media::detail {

int mixer_buffer_frames() { return mixer::buffer_frames; }

// Closes the mixer after the sounds' channel table has been emptied.
void close_mixer() {
  if (!mixer::open) return;
  // Every channel is halted before the device closes.
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixer::open = false;
}

}  // namespace media::detail
