#pragma once
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

// Turns a camera crop into the screen picture: mirrored left to right, scaled
// bilinearly, as BGR and as a separate RGB copy, in one pass over the crop.
// The result equals cv::flip, then cv::resize with INTER_LINEAR (OpenCV 4's
// fixed-point arithmetic, bit for bit), then cv::cvtColor BGR to RGB.
class MirrorScaler {
 public:
  // Best: chosen from the CPU's features; off x86, OpenCV's own steps, whose
  // vector code beats the plain kernels there. Sse2: the x86-64 baseline only.
  // Portable: plain C++ whatever the CPU. OpenCv: flip, resize and cvtColor.
  enum class Kernels { Best, Sse2, Portable, OpenCv };

  explicit MirrorScaler(Kernels kernels = Kernels::Best);

  // `crop`: 8-bit, 3 channels, not empty. `bgr` and `rgb` become new pictures of `size`.
  void run(const cv::Mat& crop, cv::Size size, cv::Mat& bgr, cv::Mat& rgb);

  // How one output column samples a source row.
  struct Tap {
    int first;   // byte offset of the left source pixel (of the mirrored row) in the crop's row
    int second;  // byte offset of the right one
    std::int16_t weights[8];  // first, second, first, second, first, second, 0, 0
  };

 private:

  void plan(cv::Size from, cv::Size to);
  void mirror_rows(const cv::Mat& crop, cv::Mat& bgr, cv::Mat& rgb) const;
  void scale_rows(const cv::Mat& crop, cv::Mat& bgr, cv::Mat& rgb);
  void scale_row(const std::uint8_t* src, std::int32_t* out) const;

  bool opencv_;  // OpenCV's steps instead of the kernels below
  [[maybe_unused]] bool simd_;   // SSE2 kernels (every x86-64)
  [[maybe_unused]] bool ssse3_;  // byte shuffles for the channel swap and the plain mirror
  cv::Size from_;
  cv::Size to_;
  std::vector<Tap> taps_;    // one per output column
  int first_wide_tap_ = 0;   // taps from here on may read 8 bytes at each offset
  int pair_from_ = 0;        // taps in [pair_from_, pair_to_) may read 8 bytes from
  int pair_to_ = 0;          // the pixel before `first`, which is `second`
  std::vector<int> row_of_;  // upper source row of each output row
  std::vector<std::int16_t> row_weights_;  // upper and lower weight of each output row
  std::vector<std::int32_t> rows_[2];      // scaled source rows, 4 values of slack
  cv::Mat mirrored_;                       // OpenCV's steps: the mirrored crop
  int row_in_[2] = {-1, -1};               // which source row each holds
};
