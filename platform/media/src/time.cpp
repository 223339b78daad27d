/*
 * Keeps a millisecond clock that is either SDL's real time since reset_ticks or a manual counter
 * the caller sets and advances. Repeating timers, keyed by event type, hold absolute deadlines on
 * this clock, and fire_timers posts one event per elapsed period. Switching clock source moves
 * each deadline so the time left before it stays the same.
 */
#include "media/time.h"

#include <map>

#include "internal.h"
#include "media/event.h"

namespace media::time {
namespace {

std::uint32_t real_base = 0;
bool manual = false;
std::uint32_t manual_now = 0;

struct Timer {
  std::uint32_t period;
  std::uint32_t next_due;
};
std::map<std::uint32_t, Timer> timers;  // by event type

// Signed distance so deadlines keep working when the 32-bit counter wraps.
bool due(std::uint32_t deadline, std::uint32_t now) {
  // Example: deadline 0xFFFFFFF0 and now 0x10 give a difference of 0x20, positive, so the timer is
  // due even though now is numerically smaller.
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

void switch_source(bool to_manual, std::uint32_t manual_start) {
  // The old reading is taken before the flag changes, because get_ticks reads whichever source is
  // active.
  const std::uint32_t old_now = get_ticks();
  manual = to_manual;
  manual_now = manual_start;
  detail::rebase_timers(old_now, get_ticks());
}

}  // namespace

std::uint32_t get_ticks() { return manual ? manual_now : SDL_GetTicks() - real_base; }

void wait(int ms) {
  if (ms <= 0) return;
  if (manual) {
    // Manual waits only move the counter and return at once; no timer fires until fire_timers
    // runs.
    manual_now += static_cast<std::uint32_t>(ms);
  } else {
    SDL_Delay(static_cast<Uint32>(ms));
  }
}

void set_timer(std::uint32_t event_type, int ms) {
  // A zero or negative period cancels the timer; setting it again replaces the period and restarts
  // the countdown.
  if (ms <= 0) {
    timers.erase(event_type);
    return;
  }
  const auto period = static_cast<std::uint32_t>(ms);
  timers[event_type] = Timer{period, get_ticks() + period};
}

void use_manual_ticks(std::uint32_t start_ms) { switch_source(true, start_ms); }
// Unlike switching source, setting or advancing the counter leaves deadlines where they are, so a
// jump can make several periods due at once.
void set_manual_ticks(std::uint32_t ms) { manual_now = ms; }
void advance_manual_ticks(std::uint32_t ms) { manual_now += ms; }
void use_real_ticks() {
  if (manual) switch_source(false, 0);
}
bool manual_ticks_active() { return manual; }

}  // namespace media::time

namespace media::detail {

void reset_ticks() { time::real_base = SDL_GetTicks(); }

// Example: period 100, next_due 1000 and now 1250 post three events, for 1000, 1100 and 1200, and
// leave next_due at 1300.
void fire_timers() {
  const std::uint32_t now = time::get_ticks();
  // One event per elapsed period, in deadline order across timers.
  for (;;) {
    auto next = time::timers.end();
    for (auto it = time::timers.begin(); it != time::timers.end(); ++it) {
      if (time::due(it->second.next_due, now) &&
          (next == time::timers.end() ||
           static_cast<std::int32_t>(it->second.next_due - next->second.next_due) < 0)) {
        next = it;
      }
    }
    if (next == time::timers.end()) return;
    next->second.next_due += next->second.period;
    event::Event e;
    e.type = next->first;
    event::post(std::move(e));
  }
}

void rebase_timers(std::uint32_t old_now, std::uint32_t new_now) {
  for (auto& [type, t] : time::timers) {
    const auto left = static_cast<std::int32_t>(t.next_due - old_now);
    // A deadline already passed is clamped to new_now, so it fires on the next fire_timers call.
    t.next_due = new_now + static_cast<std::uint32_t>(left > 0 ? left : 0);
  }
}

void clear_timers() { time::timers.clear(); }

}  // namespace media::detail
