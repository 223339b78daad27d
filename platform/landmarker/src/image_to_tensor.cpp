#include "landmarker/image_to_tensor.h"

#include <cmath>
#include <string>

#include <opencv2/imgproc.hpp>

#include "landmarker/pose_landmarker.h"

namespace landmarker {

PixelRoi to_pixel_roi(const NormRect& rect, int image_width, int image_height) {
  return {rect.x_center * image_width, rect.y_center * image_height, rect.width * image_width,
          rect.height * image_height, rect.rotation};
}

cv::Matx23d roi_sampling_matrix(const PixelRoi& roi, cv::Size out) {
  const double c = std::cos(static_cast<double>(roi.rotation));
  const double s = std::sin(static_cast<double>(roi.rotation));
  const double w = roi.width, h = roi.height;
  const double sx = w / out.width, sy = h / out.height;
  return {c * sx, -s * sy, roi.x_center - c * w / 2 + s * h / 2,
          s * sx, c * sy,  roi.y_center - s * w / 2 - c * h / 2};
}

void roi_to_tensor(const cv::Mat& rgb, const PixelRoi& roi, cv::Size out, int border_mode, float lo, float hi,
                   std::span<float> dst, cv::Mat& scratch) {
  const auto needed = static_cast<std::size_t>(out.area()) * 3;
  if (dst.size() != needed) {
    throw LandmarkerError("roi_to_tensor: tensor holds " + std::to_string(dst.size()) + " values, " +
                          std::to_string(needed) + " needed");
  }
  cv::warpAffine(rgb, scratch, cv::Mat(roi_sampling_matrix(roi, out)), out, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                 border_mode, cv::Scalar::all(0));
  cv::Mat tensor(out, CV_32FC3, dst.data());
  scratch.convertTo(tensor, CV_32F, (hi - lo) / 255.0, lo);
}

}  // namespace landmarker
