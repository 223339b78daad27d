#include "media/event.h"

#include <optional>
#include <unordered_map>

#include "internal.h"

namespace media::event {
namespace {

// Attributes of posted events that are still in SDL's queue, by the id that the
// SDL user event carries in data1. Owned here until the event is read.
std::unordered_map<std::uintptr_t, std::map<std::string, std::any>> payloads;
std::uintptr_t next_id = 1;
// An event that wait() took off SDL's queue; it comes first at the next get().
// (SDL 2.26 cannot wait without taking one: a wait with no event to fill in
// leaves a marker that hides the queue from the next poll.)
std::optional<SDL_Event> waited;

Event translate(const SDL_Event& raw) {
  Event e;
  e.type = raw.type;
  if (raw.type == SDL_KEYDOWN) e.key = raw.key.keysym.sym;
  if (raw.type >= SDL_USEREVENT && raw.type < SDL_LASTEVENT) {
    const auto id = reinterpret_cast<std::uintptr_t>(raw.user.data1);
    if (auto it = payloads.find(id); id != 0 && it != payloads.end()) {
      e.attrs = std::move(it->second);
      payloads.erase(it);
    }
  }
  return e;
}

}  // namespace

std::vector<Event> get() {
  detail::require_init("event::get");
  detail::fire_timers();
  SDL_PumpEvents();
  std::vector<Event> out;
  if (waited) {
    out.push_back(translate(*waited));
    waited.reset();
  }
  SDL_Event raw;
  while (SDL_PollEvent(&raw) == 1) out.push_back(translate(raw));
  return out;
}

void post(Event event) {
  detail::require_init("event::post");
  SDL_Event raw{};
  raw.type = event.type;
  if (event.type == SDL_QUIT) {
    raw.quit.timestamp = SDL_GetTicks();
  } else if (event.type == SDL_KEYDOWN) {
    raw.key.state = SDL_PRESSED;
    raw.key.keysym.sym = event.key;
  } else if (event.type < SDL_USEREVENT || event.type >= SDL_LASTEVENT) {
    throw ValueError("event::post: can't post event type " + std::to_string(event.type));
  }
  std::uintptr_t id = 0;
  if (!event.attrs.empty()) {
    if (event.type < SDL_USEREVENT) {
      throw ValueError("event::post: only user events carry attributes");
    }
    id = next_id++;
    if (next_id == 0) next_id = 1;
    raw.user.data1 = reinterpret_cast<void*>(id);
    payloads.emplace(id, std::move(event.attrs));
  }
  const int rc = SDL_PushEvent(&raw);
  if (rc != 1) {
    if (id != 0) payloads.erase(id);
    if (rc < 0) detail::throw_sdl("SDL_PushEvent");
    throw MediaError("SDL_PushEvent: event filtered out");
  }
}

void clear() {
  waited.reset();
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    payloads.clear();
    return;
  }
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  payloads.clear();
}

bool wait(int timeout_ms) {
  detail::require_init("event::wait");
  if (waited) return true;
  SDL_Event raw;
  if (SDL_WaitEventTimeout(&raw, timeout_ms) != 1) return false;
  waited = raw;
  return true;
}

}  // namespace media::event

namespace media::detail {

void events_shutdown() { event::clear(); }

}  // namespace media::detail
