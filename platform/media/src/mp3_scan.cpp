#include "mp3_scan.h"

namespace media::detail {
namespace {

struct FrameHeader {
  std::size_t bytes = 0;
  int samples = 0;
  int rate = 0;
};

// kbit/s by [MPEG-1?][layer I, II, III][index]; index 0 (free format) and 15 are
// not taken: a free-format frame's length is not in its header.
constexpr int BITRATES[2][3][15] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
};
constexpr int RATES[3] = {44100, 48000, 32000};  // MPEG-1; halved for 2, quartered for 2.5

// The frame whose header starts at `p`, or none (bytes == 0).
FrameHeader frame_at(const std::uint8_t* p) {
  FrameHeader f;
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return f;
  const int version = (p[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const int layer = 4 - ((p[1] >> 1) & 3);  // 4: reserved
  const int bitrate_index = p[2] >> 4;
  const int rate_index = (p[2] >> 2) & 3;
  if (version == 1 || layer == 4 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return f;
  const bool mpeg1 = version == 3;
  const int kbps = BITRATES[mpeg1][layer - 1][bitrate_index];
  f.rate = RATES[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int padding = (p[2] >> 1) & 1;
  if (layer == 1) {
    f.samples = 384;
    f.bytes = static_cast<std::size_t>((12 * kbps * 1000 / f.rate + padding) * 4);
  } else {
    f.samples = layer == 3 && !mpeg1 ? 576 : 1152;
    f.bytes = static_cast<std::size_t>(f.samples / 8 * kbps * 1000 / f.rate + padding);
  }
  return f;
}

// Bytes taken by the ID3v2 tag at `p`, or 0 when there is none.
std::size_t id3_tag_at(const std::uint8_t* p, std::size_t left) {
  if (left < 10 || p[0] != 'I' || p[1] != 'D' || p[2] != '3') return 0;
  const std::size_t body = (std::size_t{p[6] & 0x7Fu} << 21) | (std::size_t{p[7] & 0x7Fu} << 14) |
                           (std::size_t{p[8] & 0x7Fu} << 7) | std::size_t{p[9] & 0x7Fu};
  const std::size_t footer = (p[5] & 0x10) ? 10 : 0;
  return 10 + body + footer;
}

}  // namespace

Mp3Scan scan_mp3(const std::uint8_t* data, std::size_t size) {
  Mp3Scan scan;
  std::size_t at = 0;
  while (const std::size_t tag = id3_tag_at(data + at, size - at)) {
    at += tag;
    if (at >= size) return scan;
  }
  if (at == 0 && (size < 4 || frame_at(data).bytes == 0)) return scan;
  while (at + 4 <= size) {
    const FrameHeader f = frame_at(data + at);
    if (f.bytes == 0) {
      ++at;
      continue;
    }
    ++scan.frames;
    scan.seconds += static_cast<double>(f.samples) / f.rate;
    at += f.bytes;
  }
  return scan;
}

}  // namespace media::detail
