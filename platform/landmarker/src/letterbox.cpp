/*
 * Fits an image into a model input tensor of another aspect ratio by padding, and maps detections
 * made on the padded tensor back to coordinates relative to the image. letterbox widens the region
 * of interest, centred on the image, to the tensor's aspect ratio and records the padding as
 * fractions of the tensor. remove_letterbox undoes that padding on a detection.
 */
#include "landmarker/letterbox.h"

namespace landmarker {

Letterbox letterbox(int image_width, int image_height, int tensor_width, int tensor_height) {
  Letterbox lb;
  lb.roi = {image_width / 2.0f, image_height / 2.0f, static_cast<float>(image_width),
            static_cast<float>(image_height), 0.0f};
  const float tensor_aspect = static_cast<float>(tensor_height) / tensor_width;
  const float roi_aspect = static_cast<float>(image_height) / image_width;
  // The image is relatively wider than the tensor, so padding goes above and below. Example: a
  // 640x480 image (aspect 0.75) in a 224x224 tensor (aspect 1) gives pad = (1 - 0.75) / 2 = 0.125
  // and roi.height = 640.
  if (tensor_aspect > roi_aspect) {
    const float pad = (1.0f - roi_aspect / tensor_aspect) / 2.0f;
    lb.padding = {0.0f, pad, 0.0f, pad};
    lb.roi.height = image_width * tensor_aspect;
  } else {
    const float pad = (1.0f - tensor_aspect / roi_aspect) / 2.0f;
    lb.padding = {pad, 0.0f, pad, 0.0f};
    lb.roi.width = image_height / tensor_aspect;
  }
  return lb;
}

// Subtracts the leading padding and divides by the unpadded fraction. With top and bottom at
// 0.125, sy is 0.75, so ymin 0.125 maps to 0 and ymin 0.875 maps to 1.
Detection remove_letterbox(Detection d, const LetterboxPadding& p) {
  const float sx = 1.0f - p.left - p.right;
  const float sy = 1.0f - p.top - p.bottom;
  d.xmin = (d.xmin - p.left) / sx;
  d.ymin = (d.ymin - p.top) / sy;
  d.width /= sx;
  d.height /= sy;
  for (Point2f& k : d.keypoints) {
    k.x = (k.x - p.left) / sx;
    k.y = (k.y - p.top) / sy;
  }
  return d;
}

}  // namespace landmarker
