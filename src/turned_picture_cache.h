#pragma once
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <utility>

#include "media/surface.h"

// Turned copies of shared pictures, keyed by the source and a whole-degree
// angle, for every sprite that spins the same picture. The least recently used
// copies go once the cache holds more than its byte budget, so its size does
// not grow with the number of spinning sprites.
class TurnedPictureCache {
 public:
  // Enough for a full 5-degree turn of one sprite picture at the largest UI scale.
  static constexpr std::size_t DEFAULT_BUDGET_BYTES = std::size_t{64} << 20;

  explicit TurnedPictureCache(std::size_t budget_bytes = DEFAULT_BUDGET_BYTES)
      : budget_bytes_(budget_bytes) {}

  // `source` turned counter-clockwise by `degrees`. The reference holds until
  // the next call.
  const media::Surface& get(const std::shared_ptr<const media::Surface>& source, int degrees);

  void clear();
  std::size_t size() const { return entries_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    std::shared_ptr<const media::Surface> source;  // keeps the key's address from being reused
    int degrees;
    media::Surface turned;
    std::size_t bytes;
  };
  using Key = std::pair<const media::Surface*, int>;

  std::size_t budget_bytes_;
  std::size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::map<Key, std::list<Entry>::iterator> index_;
};
