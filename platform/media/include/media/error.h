#pragma once
#include <stdexcept>
#include <string>

namespace media {

// Every failure of the media layer: the message names the failing call and the
// library's own error text, e.g. "IMG_Load(assets/x.png): Couldn't open ...".
class MediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request the layer refuses for its arguments (e.g. a sub-picture that does
// not lie inside its parent).
class ValueError : public MediaError {
 public:
  using MediaError::MediaError;
};

}  // namespace media
