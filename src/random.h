#pragma once
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

// The one process-wide random generator. The game never seeds it from a fixed
// value; tests and the replay harness do, to make runs repeatable.
namespace random_gen {

std::mt19937_64& generator();
void seed(std::uint64_t value);

// Whole number in [low, high], both ends included.
long long randint(long long low, long long high);
// Real number between the two bounds.
double uniform(double low, double high);
// Real number in [0, 1).
double random();

template <class T>
const T& choice(const std::vector<T>& items) {
  if (items.empty()) throw std::out_of_range("random_gen::choice: empty list");
  return items[static_cast<std::size_t>(randint(0, static_cast<long long>(items.size()) - 1))];
}

}  // namespace random_gen
