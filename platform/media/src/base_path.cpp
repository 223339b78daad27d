#include "media/base_path.h"

#include <SDL_filesystem.h>

#include <memory>

#include "internal.h"

namespace media {

std::string base_path() {
  // SDL asks the system each time, and the answer cannot change while we run.
  struct Answer {
    std::string path, error;
  };
  static const Answer answer = [] {
    const std::unique_ptr<char, decltype(&SDL_free)> path(SDL_GetBasePath(), SDL_free);
    return path ? Answer{path.get(), {}} : Answer{{}, SDL_GetError()};
  }();
  if (answer.path.empty()) throw MediaError("SDL_GetBasePath: " + answer.error);
  return answer.path;
}

}  // namespace media
