#pragma once
// PNG files for the decoder's tests: pictures written with libpng, and the
// chunks of a file taken apart and put back together for files that bend the
// rules.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace png_fixture {

struct Picture {
  int width = 0;
  int height = 0;
  int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  int bit_depth = 8;
  bool interlaced = false;
  // Row by row, channel by channel, each below 2^bit_depth (an index for a
  // palette picture).
  std::vector<std::uint16_t> samples;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> palette_alpha;  // a palette picture's tRNS
  std::optional<png_color_16> key;          // a gray or RGB picture's tRNS
  bool indices_past_palette = false;        // let libpng write them
};

int channels(int colour_type);

// Random samples (and palette of 2^bit_depth colours) from a fixed seed.
Picture random_picture(int width, int height, int colour_type, int bit_depth, bool interlaced = false,
                       unsigned seed = 1);

// Writes `picture` with libpng; aborts the test program when libpng refuses.
void write_png(const std::filesystem::path& path, const Picture& picture);

struct Chunk {
  std::string type;
  std::string data;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// The chunks after the signature, as they are.
std::vector<Chunk> chunks_of(const std::string& png);
// The signature and the chunks, each with its length and CRC.
std::string png_of(const std::vector<Chunk>& chunks);
// The data of every IDAT chunk, joined.
std::string idat_stream(const std::vector<Chunk>& chunks);
// The chunks with the IDAT chunks replaced by `stream`, cut into IDAT chunks of
// at most `piece` bytes (one chunk when 0), where the first IDAT was.
std::vector<Chunk> with_stream(const std::vector<Chunk>& chunks, const std::string& stream, std::size_t piece = 0);

std::string inflate_all(const std::string& stream);
std::string deflate_all(const std::string& data);

}  // namespace png_fixture
