// Stand-in until the landmarker pipeline lands: creation fails cleanly.
#include "landmarker/pose_landmarker.h"

namespace landmarker {

std::unique_ptr<PoseLandmarker> PoseLandmarker::create_from_options(const PoseLandmarkerOptions& options) {
  throw LandmarkerError("PoseLandmarker::create_from_options(" + options.model_asset_path +
                        "): landmarker not built");
}

}  // namespace landmarker
