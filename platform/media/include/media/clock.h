#pragma once
#include <cstdint>
#include <deque>

namespace media {

// Frame clock: tick once per frame; reports the average frame rate.
class Clock {
 public:
  // Milliseconds since the previous tick (0 for the first). No frame-rate limit.
  std::uint32_t tick();
  // Frames per second averaged over the last ten ticks; 0 until two ticks.
  double get_fps() const;

 private:
  bool started_ = false;
  std::uint32_t last_ = 0;
  std::deque<std::uint32_t> intervals_;
};

}  // namespace media
