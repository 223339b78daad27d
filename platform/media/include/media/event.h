#pragma once
#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/error.h"

namespace media::event {

// Event type numbers (the values of SDL2's own).
inline constexpr std::uint32_t QUIT = 0x100;
inline constexpr std::uint32_t KEYDOWN = 0x300;
inline constexpr std::uint32_t USEREVENT = 0x8000;  // the first user event number

// Key codes (SDL2's own values).
inline constexpr int K_ESCAPE = 27;
inline constexpr int K_q = 'q';

struct Event {
  std::uint32_t type = 0;
  int key = 0;                               // key-down only
  std::map<std::string, std::any> attrs;     // named attributes of a posted event

  bool has(const std::string& name) const { return attrs.count(name) != 0; }
  template <class T>
  const T& get(const std::string& name) const {
    auto it = attrs.find(name);
    if (it == attrs.end()) throw MediaError("Event::get(" + name + "): no such attribute");
    const T* value = std::any_cast<T>(&it->second);
    if (!value) throw MediaError("Event::get(" + name + "): wrong type");
    return *value;
  }
};

// Every pending event, in queue order (also the events due from timers).
std::vector<Event> get();
// Puts an event at the end of the queue; its attributes are kept until it is read
// or the layer shuts down.
void post(Event event);
// Empties the queue.
void clear();
// Blocks until an event is pending or `timeout_ms` real milliseconds have passed,
// whatever the tick source; the events stay queued. True when one is pending.
bool wait(int timeout_ms);

}  // namespace media::event
