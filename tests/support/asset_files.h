#pragma once
// Files in the game's formats written byte by byte, for tests that need a
// particular header or length: no media layer needed.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

// The start of a PNG whose header claims `width` x `height` pixels, with no
// picture data after it: what must be refused before decoding.
inline void write_png_header(const std::filesystem::path& path, std::uint32_t width,
                             std::uint32_t height) {
  std::ofstream out(path, std::ios::binary);
  out.write("\x89PNG\r\n\x1a\n", 8);
  auto u32 = [&](std::uint32_t v) {
    const char be[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                        static_cast<char>(v >> 8), static_cast<char>(v)};
    out.write(be, 4);
  };
  u32(13);
  out.write("IHDR", 4);
  u32(width);
  u32(height);
  out.write("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  u32(0);                                   // checksum, never read that far
  if (!out) throw std::runtime_error("write(" + path.string() + ")");
}

// Silent MP3s written frame by frame. Every frame's side information is zero, so
// decoders give silence, and the length is exactly what the frames hold.

struct Mp3FrameKind {
  std::uint8_t header[4];
  int bytes;
  int samples;
  int rate;
};

// MPEG-1 Layer III, 44.1 kHz, 32 kbit/s, mono.
inline constexpr Mp3FrameKind MPEG1_FRAMES{{0xFF, 0xFB, 0x10, 0xC0}, 104, 1152, 44100};
// MPEG-2 Layer III, 24 kHz, 8 kbit/s, mono: the smallest frames, as in a long
// low-rate file.
inline constexpr Mp3FrameKind MPEG2_LOW_RATE_FRAMES{{0xFF, 0xF3, 0x14, 0xC0}, 24, 576, 24000};

// At least `seconds` of silence; `id3_tag` puts an empty ID3v2 tag in front.
inline void write_silent_mp3(const std::filesystem::path& path, double seconds,
                             const Mp3FrameKind& kind = MPEG1_FRAMES, bool id3_tag = false) {
  const auto frames = static_cast<std::size_t>(std::ceil(seconds * kind.rate / kind.samples));
  std::vector<char> frame(static_cast<std::size_t>(kind.bytes), 0);
  for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<char>(kind.header[i]);
  std::ofstream out(path, std::ios::binary);
  if (id3_tag) out.write("ID3\x04\x00\x00\x00\x00\x00\x0a\0\0\0\0\0\0\0\0\0\0", 20);
  for (std::size_t i = 0; i < frames; ++i) out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
  if (!out) throw std::runtime_error("write(" + path.string() + ")");
}

}  // namespace test_support
