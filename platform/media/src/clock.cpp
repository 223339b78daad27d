/*
 * Measures the milliseconds between ticks and averages the last ten intervals into a frame rate.
 */
#include "media/clock.h"

#include <numeric>

#include "media/time.h"

namespace media {
namespace {

constexpr std::size_t FPS_WINDOW = 10;

}  // namespace

std::uint32_t Clock::tick() {
  const std::uint32_t now = time::get_ticks();
  if (!started_) {
    started_ = true;
    last_ = now;
    return 0;
  }
  // Unsigned subtraction keeps dt right when the tick counter wraps.
  const std::uint32_t dt = now - last_;
  last_ = now;
  intervals_.push_back(dt);
  if (intervals_.size() > FPS_WINDOW) intervals_.pop_front();
  return dt;
}

double Clock::get_fps() const {
  if (intervals_.empty()) return 0.0;
  const double total = std::accumulate(intervals_.begin(), intervals_.end(), 0.0);
  if (total <= 0.0) return 0.0;
  // For example, intervals of 16, 17 and 17 total 50 ms, giving 1000 * 3 / 50 = 60 fps.
  return 1000.0 * static_cast<double>(intervals_.size()) / total;
}

}  // namespace media
