#pragma once
#include <cstdint>

namespace media::time {

// Milliseconds since the media layer was initialised (or the manual clock).
std::uint32_t get_ticks();
// Blocks for `ms`; with the manual clock it advances the clock instead.
void wait(int ms);
// Posts an event of `event_type` every `ms` milliseconds, the first `ms` after
// this call; 0 stops it. Timers follow get_ticks(): they are checked when events
// are read, so a driven clock drives them too. One timer per event type.
void set_timer(std::uint32_t event_type, int ms);

// The one tick source that tests and the replay harness drive.
void use_manual_ticks(std::uint32_t start_ms = 0);
void set_manual_ticks(std::uint32_t ms);
void advance_manual_ticks(std::uint32_t ms);
void use_real_ticks();
bool manual_ticks_active();

}  // namespace media::time
