/*
 * Builds PNG files for decoder tests. random_picture fills a Picture from a seeded generator, and
 * write_png hands it to libpng, with packed_row turning each row of samples into bytes. The chunk
 * helpers work on raw file bytes. chunks_of splits a file, idat_stream joins the IDAT data, and
 * inflate_all recovers the filtered scanlines. deflate_all, with_stream and png_of go the other
 * way and give every chunk a fresh length and CRC, so tests can build files that bend the rules.
 */
#include "png_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace png_fixture {
namespace {

// libpng's error callback must not return, so a refusal ends the whole test program here.
// write_png needs no setjmp as a result.
[[noreturn]] void abort_on_error(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng refused to write a test picture: %s\n", message);
  std::abort();
}

// Warnings are dropped so libpng adds nothing to the test output.
void ignore_warning(png_structp, png_const_charp) {}

// One row of samples packed as PNG stores them: several to a byte below 8
// bits, most significant first; 16-bit samples big-endian.
std::vector<png_byte> packed_row(const Picture& p, int y) {
  const int per_row = p.width * channels(p.colour_type);
  const std::uint16_t* row = p.samples.data() + static_cast<std::ptrdiff_t>(y) * per_row;
  // Bytes are rounded up from bits. For example, width 3 gray at depth 2 gives 3 samples and 6
  // bits, so (6 + 7) / 8 = 1 byte.
  std::vector<png_byte> out((static_cast<std::size_t>(per_row) * p.bit_depth + 7) / 8, 0);
  for (int i = 0; i < per_row; ++i) {
    if (p.bit_depth == 16) {
      out[2 * i] = static_cast<png_byte>(row[i] >> 8);
      out[2 * i + 1] = static_cast<png_byte>(row[i]);
    } else {
      // Sample i starts at bit i * depth, and the shift puts it most significant first. At depth
      // 2, sample 1 has bit 2 and shift 8 - 2 - 2 = 4, so it lands in bits 5..4. A sample of
      // 2^depth or more would spill into the bits of the sample before it.
      const int bit = i * p.bit_depth;
      out[bit / 8] |= static_cast<png_byte>(row[i] << (8 - p.bit_depth - bit % 8));
    }
  }
  return out;
}

// Reads four bytes at `at` as one unsigned big-endian number. The caller must leave at least four
// bytes there.
std::uint32_t big_endian(const std::string& s, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(s[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(s[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(s[at + 2])} << 8) | static_cast<std::uint8_t>(s[at + 3]);
}

void put_big_endian(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}

}  // namespace

// Gray and palette pictures fall to the default of one channel; for a palette picture that channel
// is the index.
int channels(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

Picture random_picture(int width, int height, int colour_type, int bit_depth, bool interlaced, unsigned seed) {
  std::mt19937 random(seed);
  // No tRNS data or key is set, and libpng keeps its index check.
  Picture p{width, height, colour_type, bit_depth, interlaced, {}, {}, {}, {}, false};
  std::uniform_int_distribution<int> sample(0, (1 << bit_depth) - 1);
  p.samples.resize(static_cast<std::size_t>(width) * height * channels(colour_type));
  for (auto& s : p.samples) s = static_cast<std::uint16_t>(sample(random));
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    std::uniform_int_distribution<int> byte(0, 255);
    // The palette has 2^bit_depth entries, so every random index in 0..2^bit_depth-1 names a
    // colour.
    p.palette.resize(std::size_t{1} << bit_depth);
    for (auto& c : p.palette) {
      c = {static_cast<png_byte>(byte(random)), static_cast<png_byte>(byte(random)),
           static_cast<png_byte>(byte(random))};
    }
  }
  return p;
}

void write_png(const std::filesystem::path& path, const Picture& p) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("fopen(" + path.string() + ")");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, abort_on_error, ignore_warning);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), p.bit_depth,
               p.colour_type, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
  if (!p.palette_alpha.empty()) {
    png_set_tRNS(png, info, p.palette_alpha.data(), static_cast<int>(p.palette_alpha.size()), nullptr);
  }
  // A key gives one transparent gray or RGB colour, and libpng takes it with no palette alphas.
  if (p.key) png_set_tRNS(png, info, nullptr, 1, &*p.key);
  // An argument of 0 turns off libpng's check, so indices past the palette are written as they
  // are.
  if (p.indices_past_palette) png_set_check_for_invalid_index(png, 0);
  png_write_info(png, info);
  std::vector<std::vector<png_byte>> rows;
  std::vector<png_bytep> row_pointers;
  for (int y = 0; y < p.height; ++y) rows.push_back(packed_row(p, y));
  for (auto& r : rows) row_pointers.push_back(r.data());
  // png_write_image writes every Adam7 pass itself when the picture is interlaced, so rows go in
  // whole and in order.
  png_write_image(png, row_pointers.data());
  // Writes IEND; no info struct is passed, so nothing else follows the image data.
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("write(" + path.string() + ")");
}

std::vector<Chunk> chunks_of(const std::string& png) {
  std::vector<Chunk> chunks;
  // Chunks start after the 8-byte signature. Each chunk takes 12 bytes plus its data: length,
  // type, data and CRC. The CRC is not checked or kept. For example, IHDR with length 13 at offset
  // 8 puts the next chunk at 33. A length past the end gets clipped data and ends the loop.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = big_endian(png, at);
    chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

std::string png_of(const std::vector<Chunk>& chunks) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  for (const Chunk& c : chunks) {
    put_big_endian(out, static_cast<std::uint32_t>(c.data.size()));
    // The CRC covers the type and the data but not the length, so both are hashed together.
    const std::string typed = c.type + c.data;
    out += typed;
    put_big_endian(out, static_cast<std::uint32_t>(
                            crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  }
  return out;
}

std::string idat_stream(const std::vector<Chunk>& chunks) {
  std::string stream;
  for (const Chunk& c : chunks) {
    if (c.type == "IDAT") stream += c.data;
  }
  return stream;
}

std::vector<Chunk> with_stream(const std::vector<Chunk>& chunks, const std::string& stream, std::size_t piece) {
  std::vector<Chunk> out;
  bool placed = false;
  for (const Chunk& c : chunks) {
    if (c.type != "IDAT") {
      out.push_back(c);
    } else if (!placed) {
      placed = true;
      // A piece of 0 means one chunk. The max with 1 keeps the step above zero for an empty
      // stream, so the loop ends.
      const std::size_t step = piece == 0 ? std::max<std::size_t>(stream.size(), 1) : piece;
      // The at == 0 test makes an empty stream still give one empty IDAT. A 10-byte stream with
      // piece 4 gives chunks of 4, 4 and 2 bytes, and the later original IDATs are dropped.
      for (std::size_t at = 0; at < stream.size() || at == 0; at += step) out.push_back({"IDAT", stream.substr(at, step)});
    }
  }
  return out;
}

std::string inflate_all(const std::string& stream) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  int rc = Z_OK;
  // The loop runs while inflate returns Z_OK. A stream cut short ends with Z_BUF_ERROR and throws,
  // and bytes after the stream's end are ignored.
  while (rc == Z_OK) {
    char buffer[16384];
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("inflate: " + std::to_string(rc));
  return out;
}

std::string deflate_all(const std::string& data) {
  // compressBound is the worst case, so a single compress2 call at level 9 fits. It writes the
  // zlib header and checksum that IDAT data needs, and size becomes the real length.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), 9) != Z_OK) {
    throw std::runtime_error("compress2");
  }
  out.resize(size);
  return out;
}

}  // namespace png_fixture
