#include "media/life.h"

#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "internal.h"

// GCC names the address sanitizer with a macro, clang only as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define WOBBLIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WOBBLIX_ASAN 1
#endif
#endif

// Sanitizer builds only: third-party leaks the leak checker reads by name; they
// live here so that every program using the layer links them.
// - SDL starts D-Bus at init (also under the dummy video driver when an X display
//   is around) and libdbus keeps an allocation to the end of the process that
//   SDL 2.26 cannot release.
// - Every camera open that fails passes through OpenCV's gPhoto2 back end, whose
//   USB port driver loses the device lists it gets from libusb.
#if defined(WOBBLIX_ASAN)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libusb-1.0.so\n"
         "leak:libgphoto2_port\n";
}
// Keep standard error clean: programs under test are judged by what they print.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#if defined(__linux__)
#include <dlfcn.h>
// Plugins (gPhoto2's drivers, the GL driver under X) are unloaded before exit:
// what their globals still held then looks lost, and their frames cannot be
// named, so no suppression can match them. Keep every shared object loaded.
extern "C" int dlclose(void*) noexcept { return 0; }
#endif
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
  TTF_Quit();
  SDL_Quit();
  initialized = false;
}

bool is_initialized() { return initialized; }

}  // namespace media
