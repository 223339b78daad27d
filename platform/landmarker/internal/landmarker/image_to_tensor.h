#pragma once
#include <span>

#include <opencv2/core.hpp>

#include "landmarker/pose_geometry.h"

namespace landmarker {

// A rotated rectangle in picture pixels.
struct PixelRoi {
  float x_center = 0, y_center = 0, width = 0, height = 0, rotation = 0;
};

PixelRoi to_pixel_roi(const NormRect& rect, int image_width, int image_height);

// The dst -> src affine map: output pixel (i, j) samples the source at
// centre + R(rotation) * ((i / out_w - 0.5) * width, (j / out_h - 0.5) * height).
cv::Matx23d roi_sampling_matrix(const PixelRoi& roi, cv::Size out);

// Which sampler roi_to_tensor uses: the fastest the CPU runs, or the portable one
// (for checking one against the other).
enum class CropPath { Fastest, Portable };

// Samples `roi` of an 8-bit 3-channel picture bilinearly into `dst`, an out.height x
// out.width x 3 float tensor (NHWC, channels in the picture's order), mapping 0..255
// onto lo..hi. `border_mode` is cv::BORDER_CONSTANT (zero) or cv::BORDER_REPLICATE.
// Gives the same values as cv::warpAffine (INTER_LINEAR) followed by convertTo.
void roi_to_tensor(const cv::Mat& image, const PixelRoi& roi, cv::Size out, int border_mode, float lo, float hi,
                   std::span<float> dst, CropPath path = CropPath::Fastest);

}  // namespace landmarker
