/*
 * Keeps one smoother's alpha, a seen flag, and its last raw and stored values; reset clears only
 * the flag, so the next value starts afresh.
 */
#pragma once

namespace landmarker {

// Exponential smoothing; the first value passes through unchanged.
class LowPassFilter {
 public:
  explicit LowPassFilter(float alpha = 1.0f) : alpha_(alpha) {}

  float apply(float value) { return apply_with_alpha(value, alpha_); }
  float apply_with_alpha(float value, float alpha);
  bool has_last_raw_value() const { return initialized_; }
  float last_raw_value() const { return raw_; }
  void reset() { initialized_ = false; }

 private:
  float alpha_;
  bool initialized_ = false;
  float raw_ = 0, stored_ = 0;
};

}  // namespace landmarker
