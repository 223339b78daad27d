#pragma once
#include <string>

#include "trace/traced_error.h"

namespace media {

// Every failure of the media layer: the message names the failing call and the
// library's own error text, e.g. "IMG_Load(assets/x.png): Couldn't open ...".
// Records the chain of calls where it is thrown.
class MediaError : public trace::TracedError {
 public:
  explicit MediaError(const std::string& message) : TracedError(message) {}
};

// A request the layer refuses for its arguments (e.g. a sub-picture that does
// not lie inside its parent).
class ValueError : public MediaError {
 public:
  using MediaError::MediaError;
};

}  // namespace media
