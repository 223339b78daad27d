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

// The dst -> src map of the crop, as cv::warpPerspective applies it: the region's
// corners (float, placed as cv::RotatedRect places them) onto the output's corners,
// inverted. Output pixel (i, j) samples about centre + R(rotation) * ((i / out_w - 0.5)
// * width, (j / out_h - 0.5) * height).
cv::Matx33d roi_sampling_matrix(const PixelRoi& roi, cv::Size out);

// Which sampler roi_to_tensor uses: the fastest the CPU has (its own AVX2 sampler, or
// Remap where there is no AVX2), the portable sampler, or OpenCV's remap on positions
// computed here. All give the same tensor; tests check each against OpenCV's warp.
enum class CropPath { Fastest, Portable, Remap };

// Samples `roi` of an 8-bit 3-channel picture bilinearly into `dst`, an out.height x
// out.width x 3 float tensor (NHWC, channels in the picture's order), mapping 0..255
// onto lo..hi. `border_mode` is cv::BORDER_CONSTANT (zero) or cv::BORDER_REPLICATE.
// Gives the same values as cv::warpPerspective (INTER_LINEAR) followed by convertTo.
void roi_to_tensor(const cv::Mat& image, const PixelRoi& roi, cv::Size out, int border_mode, float lo, float hi,
                   std::span<float> dst, CropPath path = CropPath::Fastest);

}  // namespace landmarker
