/*
 * Throws LandmarkerError when a tensor's shape differs from the expected one, naming the owner,
 * the tensor and both shapes in a form such as [1,256,256,3].
 */
#include "landmarker/tensor_shape.h"

#include "landmarker/pose_landmarker.h"

namespace landmarker {

namespace {
std::string shape_text(const std::vector<int>& shape) {
  std::string s = "[";
  // Commas go only between entries, so an empty shape prints as [].
  for (std::size_t i = 0; i < shape.size(); ++i) s += (i ? "," : "") + std::to_string(shape[i]);
  return s + "]";
}
}  // namespace

void expect_shape(const std::string& owner, const std::string& what, const std::vector<int>& got,
                  const std::vector<int>& want) {
  if (got != want) {
    throw LandmarkerError(owner + ": " + what + " has shape " + shape_text(got) + ", expected " + shape_text(want));
  }
}

}  // namespace landmarker
