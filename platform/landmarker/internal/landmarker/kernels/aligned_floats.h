/*
 * Owns a zero-filled float array on a 64-byte boundary, freed with std::free; it cannot be copied,
 * and a count of zero allocates nothing.
 */
#pragma once
// A zeroed float array on a 64-byte boundary: vector loads never split a cache line.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace landmarker::kernels {

class AlignedFloats {
 public:
  static constexpr std::size_t kAlignment = 64;

  AlignedFloats() = default;
  explicit AlignedFloats(std::size_t count) : size_(count) {
    if (count == 0) return;
    // Rounds up to a multiple of 64, as aligned_alloc requires; e.g. 10 floats are 40 bytes, so 64
    // are allocated.
    const std::size_t bytes = (count * sizeof(float) + kAlignment - 1) / kAlignment * kAlignment;
    data_.reset(static_cast<float*>(std::aligned_alloc(kAlignment, bytes)));
    if (!data_) throw std::bad_alloc();
    // Zeroes the rounding tail too, so whole-vector reads past size() see zeros.
    std::memset(data_.get(), 0, bytes);
  }

  float* data() { return data_.get(); }
  const float* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(float* p) const { std::free(p); }
  };
  std::unique_ptr<float[], Free> data_;
  std::size_t size_ = 0;
};

}  // namespace landmarker::kernels
