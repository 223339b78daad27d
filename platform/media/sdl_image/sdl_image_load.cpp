/*
 * Loads a PNG through SDL_image, converts it to ARGB8888 with blending on, and throws MediaError
 * at the first step that fails.
 */
#include "media/sdl_image_load.h"

#include <SDL.h>
#include <SDL_image.h>

#include "media/error.h"

namespace media {

Surface sdl_image_load(const std::string& path) {
  const std::string call = "IMG_LoadTyped_RW(" + path + ")";
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) throw MediaError("SDL_RWFromFile(" + path + "): " + SDL_GetError());
  // Passing 1 hands the file to IMG_LoadTyped_RW, which closes it whether or not the load
  // succeeds.
  const Surface raw = Surface::adopt(IMG_LoadTyped_RW(file, 1, "PNG"));
  if (!raw) throw MediaError(call + ": " + IMG_GetError());
  Surface converted = Surface::adopt(SDL_ConvertSurfaceFormat(raw.native(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!converted) throw MediaError("SDL_ConvertSurfaceFormat(" + path + "): " + SDL_GetError());
  SDL_SetSurfaceBlendMode(converted.native(), SDL_BLENDMODE_BLEND);
  return converted;
}

}  // namespace media
