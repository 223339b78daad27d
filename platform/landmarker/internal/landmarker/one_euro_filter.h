#pragma once
#include <cstdint>

#include "landmarker/low_pass_filter.h"

namespace landmarker {

// Speed-adaptive smoothing of one value: little lag when it moves fast, little
// jitter when it rests. The rate comes from the stamps once there are two.
class OneEuroFilter {
 public:
  OneEuroFilter(double frequency, double min_cutoff, double beta, double derivate_cutoff);

  // `value_scale` turns value changes into object-relative speed. A stamp that is not
  // later than the last one returns the value unfiltered.
  double apply(std::int64_t timestamp_ns, double value_scale, double value);

 private:
  double alpha(double cutoff) const;

  double frequency_, min_cutoff_, beta_, derivate_cutoff_;
  LowPassFilter x_, dx_;
  std::int64_t last_time_ns_ = -1;
};

}  // namespace landmarker
