/*
 * Turns SDL's current error text into a MediaError prefixed by the name of the failing call.
 */
#include "internal.h"

namespace media::detail {

void throw_sdl(const std::string& call) { throw MediaError(call + ": " + SDL_GetError()); }

}  // namespace media::detail
