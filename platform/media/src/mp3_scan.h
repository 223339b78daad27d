#pragma once
// Reads an MP3's length from its frame headers, without decoding it.
#include <cstddef>
#include <cstdint>

namespace media::detail {

struct Mp3Scan {
  std::size_t frames = 0;  // none: not an MP3
  double seconds = 0.0;
};

// Data that starts with an ID3v2 tag or an MPEG audio frame is walked frame by
// frame, skipping bytes that hold no frame header as decoders do, and every
// frame's samples are added up. Anything else has no frames.
Mp3Scan scan_mp3(const std::uint8_t* data, std::size_t size);

}  // namespace media::detail
