#include "media/life.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "internal.h"

// Sanitizer builds only: SDL starts D-Bus at init (also under the dummy video
// driver when an X display is around) and libdbus keeps an allocation to the
// end of the process that SDL 2.26 cannot release. The leak checker reads this
// list by name; it lives here so that every program using the layer links it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// Keep standard error clean: programs under test are judged by what they print.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace media {
namespace {

bool initialized = false;

}  // namespace

void detail::require_init(const char* call) {
  if (!initialized) throw MediaError(std::string(call) + ": media layer not initialised");
}

void init() {
  if (initialized) return;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) detail::throw_sdl("SDL_Init");
  if (TTF_Init() != 0) {
    SDL_Quit();
    detail::throw_sdl("TTF_Init");
  }
  const int img_flags = IMG_INIT_PNG | IMG_INIT_JPG;
  if ((IMG_Init(img_flags) & IMG_INIT_PNG) == 0) {
    TTF_Quit();
    SDL_Quit();
    detail::throw_sdl("IMG_Init");
  }
  initialized = true;
  detail::reset_ticks();
}

void quit() {
  if (!initialized) return;
  detail::display_shutdown();
  detail::events_shutdown();
  detail::clear_timers();
  detail::sound_shutdown();
  detail::fonts_shutdown();
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  initialized = false;
}

bool is_initialized() { return initialized; }

}  // namespace media
