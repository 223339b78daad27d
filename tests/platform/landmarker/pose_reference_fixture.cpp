/*
 * Supports the reference comparisons: finding the built pose bundle, reading recorded image and
 * video results from JSON, hashing a picture's RGBA pixels with SHA-256 so a test can confirm it
 * decoded the same picture the reference was recorded on, and scoring our landmarks against the
 * recorded ones. read_rgb loads a picture as RGB, rgba_sha256 hashes it for matching against
 * ReferenceImage::rgba_sha256, and compare turns per-landmark distances into a median and 90th
 * percentile.
 */
#include "pose_reference_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace pose_reference {

// Returns an empty string when the bundle is absent, for callers to check.
std::string bundle_path() {
  const std::filesystem::path p = std::filesystem::path(WOBBLIX_BUILD_DIR) / "assets" / "pose_landmarker_lite.task";
  return std::filesystem::exists(p) ? p.string() : std::string();
}

namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Only called with n from 2 to 25, so neither shift is by 32 bits.
std::uint32_t rotr(std::uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

// One SHA-256 compression: the 64-byte block is read as 16 big-endian words, expanded to 64, run
// through 64 rounds and added into h.
void compress(std::array<std::uint32_t, 8>& h, const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w{};
  for (int i = 0; i < 16; ++i) {
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::array<std::uint32_t, 8> v = h;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
    const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + ch + kRoundConstants[i] + w[i];
    const std::uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
    const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    // Each round shifts the eight working values down by one, with new first and fifth values.
    v = {t1 + s0 + maj, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
  }
  for (int i = 0; i < 8; ++i) h[i] += v[i];
}

landmarker::NormalizedLandmark read_landmark(const cv::FileNode& n) {
  return {static_cast<float>(n["x"].real()), static_cast<float>(n["y"].real()), static_cast<float>(n["z"].real()),
          static_cast<float>(n["visibility"].real()), static_cast<float>(n["presence"].real())};
}

ReferenceImage read_entry(const cv::FileNode& n) {
  ReferenceImage r;
  r.file = n["file"].string();
  r.width = static_cast<int>(n["width"]);
  r.height = static_cast<int>(n["height"]);
  // timestamp_ms is read only when present; otherwise it keeps its default.
  if (!n["timestamp_ms"].empty()) r.timestamp_ms = static_cast<std::int64_t>(n["timestamp_ms"].real());
  r.rgba_sha256 = n["rgba_sha256"].string();
  r.num_poses = static_cast<int>(n["num_poses"]);
  // Only the first pose's landmarks are kept; num_poses records how many the reference found.
  if (r.num_poses > 0) {
    for (const cv::FileNode& lm : n["poses"][0]["landmarks"]) r.landmarks.push_back(read_landmark(lm));
  }
  return r;
}

cv::FileStorage open_json(const std::string& path) {
  cv::FileStorage fs(path, cv::FileStorage::READ | cv::FileStorage::FORMAT_JSON);
  if (!fs.isOpened()) throw std::runtime_error("cannot read " + path);
  return fs;
}

}  // namespace

std::string sha256_hex(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::size_t done = 0;
  // Whole 64-byte blocks are hashed straight from data, leaving fewer than 64 bytes.
  for (; done + 64 <= size; done += 64) compress(h, data + done);
  // Tail: the rest, a 1 bit, zeros, then the length in bits (big-endian).
  std::array<std::uint8_t, 128> tail{};
  const std::size_t rest = size - done;
  std::copy(data + done, data + size, tail.begin());
  tail[rest] = 0x80;
  // The 1 bit and the 8 length bytes must fit after the rest: 55 leftover bytes fit one block (55
  // + 9 = 64), while 56 need two.
  const std::size_t tail_len = rest + 1 + 8 <= 64 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
  for (int i = 0; i < 8; ++i) tail[tail_len - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t off = 0; off < tail_len; off += 64) compress(h, tail.data() + off);

  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint32_t word : h) {
    // Eight hex digits per word, high nibble first, 64 characters in all.
    for (int shift = 28; shift >= 0; shift -= 4) out += digits[(word >> shift) & 0xf];
  }
  return out;
}

std::string rgba_sha256(const cv::Mat& rgb) {
  cv::Mat rgba;
  // The RGBA form, alpha included, is what gets hashed; cvtColor's fresh output is continuous, so
  // one pointer and length cover every pixel.
  cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
  return sha256_hex(rgba.ptr(), rgba.total() * rgba.elemSize());
}

ReferenceImage read_image_json(const std::string& path) { return read_entry(open_json(path)["image"]); }

std::vector<ReferenceImage> read_video_json(const std::string& path, double* fps) {
  cv::FileStorage fs = open_json(path);
  if (fps) *fps = fs["fps"].real();
  std::vector<ReferenceImage> frames;
  for (const cv::FileNode& f : fs["frames"]) frames.push_back(read_entry(f));
  return frames;
}

std::vector<double> distances(const ReferenceImage& ref, const std::vector<landmarker::NormalizedLandmark>& ours,
                              float min_visibility) {
  std::vector<double> d;
  // Error in pixels over the longer side: on 640 × 480 an x error of 0.01 is 6.4 px, giving 6.4 /
  // 640 = 0.01.
  const double side = std::max(ref.width, ref.height);
  for (std::size_t i = 0; i < ref.landmarks.size() && i < ours.size(); ++i) {
    // Landmarks the reference rates below min_visibility are left out, and only indices present in
    // both lists are compared.
    if (ref.landmarks[i].visibility < min_visibility) continue;
    const double dx = (ours[i].x - ref.landmarks[i].x) * ref.width;
    const double dy = (ours[i].y - ref.landmarks[i].y) * ref.height;
    d.push_back(std::hypot(dx, dy) / side);
  }
  return d;
}

Agreement agreement(std::vector<double> d) {
  Agreement a;
  a.compared = static_cast<int>(d.size());
  // With nothing compared, compared is 0 and median and p90 keep their defaults.
  if (d.empty()) return a;
  std::sort(d.begin(), d.end());
  const auto at = [&](double q) {
    // Linear interpolation between sorted neighbours: with 5 distances, q = 0.9 gives position
    // 3.6, so d[3] + 0.6 × (d[4] - d[3]), and the median is d[2].
    const double pos = q * static_cast<double>(d.size() - 1);
    const auto lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, d.size() - 1);
    return d[lo] + (d[hi] - d[lo]) * (pos - static_cast<double>(lo));
  };
  a.median = at(0.5);
  a.p90 = at(0.9);
  return a;
}

Agreement compare(const ReferenceImage& ref, const std::vector<landmarker::NormalizedLandmark>& ours,
                  float min_visibility) {
  return agreement(distances(ref, ours, min_visibility));
}

cv::Mat read_rgb(const std::string& path) {
  // imread yields BGR, which is turned to RGB before returning.
  cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
  if (bgr.empty()) throw std::runtime_error("cannot read picture " + path);
  cv::Mat rgb;
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  return rgb;
}

}  // namespace pose_reference
