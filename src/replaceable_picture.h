#pragma once
#include <atomic>
#include <cstdint>
#include <utility>

#include "media/surface.h"

// A picture that many users read and that may be replaced as a whole. Every
// replacement gets a new identity, so a user keeping copies made from it can
// tell they are stale; the picture's address says nothing, as freed pictures
// are often reallocated at the same place.
class ReplaceablePicture : public media::Surface {
 public:
  ReplaceablePicture() = default;
  ReplaceablePicture& operator=(media::Surface&& picture) {
    media::Surface::operator=(std::move(picture));
    identity_ = next_identity();
    return *this;
  }

  // 0 until the first picture arrives; unique per replacement after that.
  std::uint64_t identity() const { return identity_; }

 private:
  static std::uint64_t next_identity() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
  }

  std::uint64_t identity_ = 0;
};
