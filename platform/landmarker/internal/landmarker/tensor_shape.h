#pragma once
#include <string>
#include <vector>

namespace landmarker {

// Throws LandmarkerError "<owner>: <what> has shape [..], expected [..]" unless they match.
void expect_shape(const std::string& owner, const std::string& what, const std::vector<int>& got,
                  const std::vector<int>& want);

}  // namespace landmarker
