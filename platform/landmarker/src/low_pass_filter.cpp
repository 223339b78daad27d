/*
 * Exponential smoothing: the first value passes through, and later ones blend with the previous
 * output by alpha.
 */
#include "landmarker/low_pass_filter.h"

namespace landmarker {

float LowPassFilter::apply_with_alpha(float value, float alpha) {
  const float out = initialized_ ? alpha * value + (1.0f - alpha) * stored_ : value;
  initialized_ = true;
  raw_ = value;
  stored_ = out;
  return out;
}

}  // namespace landmarker
