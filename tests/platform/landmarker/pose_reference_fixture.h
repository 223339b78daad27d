#pragma once
// Helpers for comparing the landmarker with the reference landmarker's recorded output.
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "landmarker/pose_landmarker.h"

namespace pose_reference {

// Where the build's setup puts the model bundle; empty when it is not there.
std::string bundle_path();

std::string sha256_hex(const std::uint8_t* data, std::size_t size);
// SHA-256 of the picture as RGBA bytes (alpha 255), the way the reference hashed it.
std::string rgba_sha256(const cv::Mat& rgb);

// One picture or frame as the reference saw it.
struct ReferenceImage {
  std::string file;
  int width = 0, height = 0;
  std::int64_t timestamp_ms = 0;
  std::string rgba_sha256;
  int num_poses = 0;
  std::vector<landmarker::NormalizedLandmark> landmarks;  // the first pose's, if any
};

// The "image" object of a picture's JSON.
ReferenceImage read_image_json(const std::string& path);
// The "frames" list of a clip's JSON.
std::vector<ReferenceImage> read_video_json(const std::string& path, double* fps = nullptr);

struct Agreement {
  int compared = 0;
  double median = 0, p90 = 0;  // fractions of the picture's longer side
};

// Distances between our landmarks and the reference's, as fractions of the picture's
// longer side, over those the reference sees with at least `min_visibility`.
std::vector<double> distances(const ReferenceImage& ref, const std::vector<landmarker::NormalizedLandmark>& ours,
                              float min_visibility = 0.8f);
// Their median and 90th percentile.
Agreement agreement(std::vector<double> d);
Agreement compare(const ReferenceImage& ref, const std::vector<landmarker::NormalizedLandmark>& ours,
                  float min_visibility = 0.8f);

// Reads an RGB picture (8-bit, 3 channels) from a file; grey files come out grey RGB.
cv::Mat read_rgb(const std::string& path);

}  // namespace pose_reference
