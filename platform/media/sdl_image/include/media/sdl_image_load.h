#pragma once
#include <string>

#include "media/surface.h"

namespace media {

// A PNG loaded the way the layer once did: SDL_image's loader, then SDL's
// conversion to ARGB8888. Only for tests that hold the layer's own decoder to
// the same pixels; SDL_image prints libpng's messages on standard error.
// Throws MediaError naming the failing call.
Surface sdl_image_load(const std::string& path);

}  // namespace media
