#include <cerrno>
#include <cstdio>
#include <system_error>

#include "internal.h"

namespace media::detail {

void throw_sdl(const std::string& call) { throw MediaError(call + ": " + SDL_GetError()); }

std::string unreadable_reason(const std::string& path) {
  // The libraries only say that they could not open a file; the system says why.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::generic_category().message(errno ? errno : ENOENT);
  std::fgetc(f);  // a folder opens, and fails only when read
  const int err = std::ferror(f) ? errno : 0;
  std::fclose(f);
  return err ? std::generic_category().message(err) : std::string();
}

}  // namespace media::detail
