/*
 * Copies the samples a Sound already holds, or decodes a file in memory with SDL_mixer's own
 * loader, so tests can compare both byte for byte.
 */
#include "media/sound_samples.h"

#include <SDL_mixer.h>

#include <memory>
#include <string>

#include "../src/internal.h"

namespace media::detail {

struct SoundAccess {
  static const Mix_Chunk* chunk(const Sound& sound) { return sound.chunk_.get(); }
};

std::vector<std::uint8_t> sound_samples(const Sound& sound) {
  const Mix_Chunk* chunk = SoundAccess::chunk(sound);
  if (!chunk) return {};
  return {chunk->abuf, chunk->abuf + chunk->alen};
}

std::vector<std::uint8_t> mixer_loaded_samples(const std::vector<std::uint8_t>& file) {
  SDL_RWops* rw = memory_stream<SoundLoadError>(file, "Mix_LoadWAV_RW");
  // Passing 1 gives the stream to Mix_LoadWAV_RW to close, and the unique_ptr frees the chunk on
  // every exit, the throw included.
  const std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> chunk(Mix_LoadWAV_RW(rw, 1), Mix_FreeChunk);
  if (!chunk) throw SoundLoadError(std::string("Mix_LoadWAV_RW: ") + Mix_GetError());
  return {chunk->abuf, chunk->abuf + chunk->alen};
}

}  // namespace media::detail
