#include "random.h"

namespace random_gen {

std::mt19937_64& generator() {
  static std::mt19937_64 gen{std::random_device{}()};
  return gen;
}

void seed(std::uint64_t value) { generator().seed(value); }

double random() {
  // 53 random bits, so every double in [0, 1) on the grid can come out.
  return static_cast<double>(generator()() >> 11) * 0x1.0p-53;
}

long long randint(long long low, long long high) {
  if (high < low) throw std::invalid_argument("random_gen::randint: empty range");
  std::uniform_int_distribution<long long> dist(low, high);
  return dist(generator());
}

double uniform(double low, double high) { return low + (high - low) * random(); }

}  // namespace random_gen
