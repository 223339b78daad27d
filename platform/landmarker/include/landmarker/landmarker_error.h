#pragma once
#include <string>

#include "trace/traced_error.h"

namespace landmarker {

// Every failure of the landmarker and its model runtime; the message names the
// failing call or file. Records the chain of calls where it is thrown.
class LandmarkerError : public trace::TracedError {
 public:
  explicit LandmarkerError(const std::string& message) : TracedError(message) {}
  // `original` restated with more context, keeping where it was thrown.
  LandmarkerError(const std::string& message, const LandmarkerError& original) : TracedError(message, original) {}
};

}  // namespace landmarker
