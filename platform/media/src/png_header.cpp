/*
 * Reads and checks a PNG's signature and IHDR fields, and works out how many bytes its image data
 * inflates to. read() takes the fixed-offset fields, fault() rejects combinations PNG does not
 * allow, and data_bytes(), which relies on fault() having passed, sums the filter byte and packed
 * samples of each row of each interlace pass.
 */
#include "png_header.h"

#include <algorithm>
#include <iterator>

namespace media::detail {
namespace {

constexpr std::uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The IHDR length field (13, big-endian) followed by the chunk type, so one comparison checks
// both.
constexpr std::uint8_t IHDR[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};

// 0 marks an unknown colour type, which fault() reports.
int channels(std::uint8_t colour_type) {
  switch (colour_type) {
    case 0: return 1;  // gray
    case 2: return 3;  // RGB
    case 3: return 1;  // palette index
    case 4: return 2;  // gray, alpha
    case 6: return 4;  // RGBA
    default: return 0;
  }
}

bool depth_allowed(std::uint8_t colour_type, std::uint8_t depth) {
  switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

}  // namespace

std::optional<PngHeader> PngHeader::read(const std::vector<std::uint8_t>& bytes) {
  // 29 bytes: the 8-byte signature, IHDR's length and type, and its 13 data bytes, which start at
  // offset 16.
  if (bytes.size() < 8 + 8 + 13 || !std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), bytes.begin()) ||
      !std::equal(std::begin(IHDR), std::end(IHDR), bytes.begin() + 8)) {
    return std::nullopt;
  }
  const auto big_endian = [&](std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
  };
  PngHeader h;
  h.width = big_endian(16);
  h.height = big_endian(20);
  h.bit_depth = bytes[24];
  h.colour_type = bytes[25];
  h.compression = bytes[26];
  h.filter = bytes[27];
  h.interlace = bytes[28];
  return h;
}

std::string PngHeader::fault() const {
  if (width == 0 || height == 0) return std::to_string(width) + "x" + std::to_string(height) + " pixels";
  if (channels(colour_type) == 0) return "colour type " + std::to_string(colour_type);
  if (!depth_allowed(colour_type, bit_depth)) {
    return "bit depth " + std::to_string(bit_depth) + " with colour type " + std::to_string(colour_type);
  }
  if (compression != 0) return "compression method " + std::to_string(compression);
  if (filter != 0) return "filter method " + std::to_string(filter);
  if (interlace > 1) return "interlace method " + std::to_string(interlace);
  return {};
}

std::uint64_t PngHeader::data_bytes() const {
  const std::uint64_t bits_per_pixel = std::uint64_t{bit_depth} * channels(colour_type);
  const auto rows_bytes = [&](std::uint64_t w, std::uint64_t h) {
    // A row is a filter byte plus its samples rounded up to whole bytes: 10 RGB pixels at 8 bits
    // give 1 + 240/8 = 31 bytes; 10 one-bit gray pixels give 1 + 2 = 3. An empty pass adds
    // nothing, not even filter bytes.
    return w == 0 || h == 0 ? 0 : h * (1 + (w * bits_per_pixel + 7) / 8);
  };
  if (interlace == 0) return rows_bytes(width, height);
  // Adam7: each pass takes every step-th pixel from a start, across and down.
  struct Pass {
    std::uint32_t x0, y0, dx, dy;
  };
  static constexpr Pass PASSES[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  const auto count = [](std::uint32_t size, std::uint32_t start, std::uint32_t step) {
    // Pixels a pass takes along one axis: width 10 with start 4 and step 8 gives (10 - 4 + 7) / 8
    // = 1.
    return size > start ? (std::uint64_t{size} - start + step - 1) / step : 0;
  };
  std::uint64_t total = 0;
  for (const Pass& p : PASSES) total += rows_bytes(count(width, p.x0, p.dx), count(height, p.y0, p.dy));
  return total;
}

}  // namespace media::detail
