/*
 * Smooths a scalar stream adaptively. The rate of change is estimated and smoothed by its own
 * low-pass filter, and a faster rate raises the cutoff, so quick motion lags less while slow
 * jitter is damped hard. The sampling frequency is taken again from each pair of nanosecond
 * stamps.
 */
#include "landmarker/one_euro_filter.h"

#include <cmath>
#include <numbers>

namespace landmarker {

OneEuroFilter::OneEuroFilter(double frequency, double min_cutoff, double beta, double derivate_cutoff)
    : frequency_(frequency), min_cutoff_(min_cutoff), beta_(beta), derivate_cutoff_(derivate_cutoff) {}

// Maps a cutoff to a smoothing weight. At 30 Hz with cutoff 1, te is 0.0333 and tau is 0.159, so
// alpha = 1 / (1 + 4.77), about 0.17.
double OneEuroFilter::alpha(double cutoff) const {
  const double te = 1.0 / frequency_;
  const double tau = 1.0 / (2 * std::numbers::pi * cutoff);
  return 1.0 / (1.0 + tau / te);
}

double OneEuroFilter::apply(std::int64_t timestamp_ns, double value_scale, double value) {
  // A repeated or older stamp returns the raw value and leaves every piece of filter state
  // untouched.
  if (last_time_ns_ >= timestamp_ns) return value;
  // A zero stamp on either side gives no rate: the previous (or default) one stays.
  if (last_time_ns_ != 0 && timestamp_ns != 0) frequency_ = 1.0 / ((timestamp_ns - last_time_ns_) * 1e-9);
  last_time_ns_ = timestamp_ns;

  // Multiplying by the frequency turns the change since the last raw value into a rate per second.
  // The first sample has no previous value and gives 0.
  const double dx = x_.has_last_raw_value() ? (value - x_.last_raw_value()) * value_scale * frequency_ : 0.0;
  const double edx = dx_.apply_with_alpha(static_cast<float>(dx), static_cast<float>(alpha(derivate_cutoff_)));
  const double cutoff = min_cutoff_ + beta_ * std::abs(edx);
  return x_.apply_with_alpha(static_cast<float>(value), static_cast<float>(alpha(cutoff)));
}

}  // namespace landmarker
