#pragma once
#include "landmarker/image_to_tensor.h"
#include "landmarker/pose_geometry.h"

namespace landmarker {

// Padding added around the picture to keep its aspect ratio, as fractions of the tensor.
struct LetterboxPadding {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct Letterbox {
  PixelRoi roi;  // the whole picture, grown to the tensor's aspect ratio
  LetterboxPadding padding;
};

Letterbox letterbox(int image_width, int image_height, int tensor_width, int tensor_height);

// Maps a detection from the padded tensor back onto the picture (normalised, may leave 0..1).
Detection remove_letterbox(Detection detection, const LetterboxPadding& padding);

}  // namespace landmarker
