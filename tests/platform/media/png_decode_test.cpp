// The layer decodes PNGs itself with libpng: the same pixels SDL_image gave,
// never more inflating than the header allows, and nothing printed.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <unistd.h>

#include "media/sdl_image_load.h"
#include "media/surface.h"
#include "media_fixture.h"
#include "png_fixture.h"

namespace fs = std::filesystem;
using media::Surface;
using png_fixture::Chunk;
using png_fixture::Picture;
using png_fixture::random_picture;

namespace {

// Each case writes its files into a per-process folder, created in SetUp and removed in TearDown.
// One write overload encodes a Picture through the fixture's libpng writer; the other assembles
// raw chunks, which lets tests build files libpng would never write.
class PngDecodeTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    MediaTest::TearDown();
  }
  fs::path write(const std::string& name, const Picture& picture) const {
    png_fixture::write_png(dir_ / name, picture);
    return dir_ / name;
  }
  fs::path write(const std::string& name, const std::vector<Chunk>& chunks) const {
    png_fixture::write_file(dir_ / name, png_fixture::png_of(chunks));
    return dir_ / name;
  }
  // One folder per process: ctest runs the cases in parallel.
  const fs::path dir_ = fs::temp_directory_path() / ("wobblix_png_" + std::to_string(::getpid()));
};

// What Surface::load made of a file, and what reached standard error meanwhile.
struct Outcome {
  // True only when Surface::load returned without throwing.
  bool taken = false;
  std::string message;  // the error's text when refused
  // Everything written to standard error during the load, expected to stay empty in every case.
  std::string printed;
};

Outcome load(const fs::path& path) {
  Outcome out;
  ::testing::internal::CaptureStderr();
  try {
    Surface::load(path.string());
    out.taken = true;
  } catch (const media::MediaError& e) {
    out.message = e.what();
  }
  out.printed = ::testing::internal::GetCapturedStderr();
  return out;
}

::testing::AssertionResult same_pixels(const Surface& got, const Surface& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height() << ", want "
                                         << want.width() << "x" << want.height();
  }
  int differ = 0;
  ::testing::Message first;
  for (int y = 0; y < got.height(); ++y) {
    for (int x = 0; x < got.width(); ++x) {
      const std::uint32_t g = got.pixels()[y * got.pitch_pixels() + x];
      const std::uint32_t w = want.pixels()[y * want.pitch_pixels() + x];
      // The post-increment records only the first difference; later ones are just counted.
      if (g != w && differ++ == 0) {
        first << std::hex << "(" << std::dec << x << ", " << y << ") is 0x" << std::hex << g << ", want 0x" << w;
      }
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " pixels differ, first " << first;
}

// png_color_16 holds index, red, green, blue and gray, so {0, 0, 0, 0, 2} keys gray value 2 and
// {0, 10, 20, 30, 0} keys RGB (10, 20, 30).
Picture with_key(Picture p, png_color_16 key) {
  p.key = key;
  return p;
}

Picture with_palette_alpha(Picture p, std::vector<std::uint8_t> alpha) {
  p.palette_alpha = std::move(alpha);
  return p;
}

// Every few pixels set to `value`, so that a colour key has something to hit.
Picture with_pixels(Picture p, std::vector<std::uint16_t> value, int every = 5) {
  const std::size_t n = value.size();
  // The bound at + n <= size keeps the last copy inside the sample buffer.
  for (std::size_t at = 0; at + n <= p.samples.size(); at += n * every) {
    std::copy(value.begin(), value.end(), p.samples.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return p;
}

std::vector<std::pair<std::string, Picture>> every_kind() {
  constexpr int W = 13, H = 7;  // odd, so rows end part-way through a byte
  const int gray = PNG_COLOR_TYPE_GRAY, gray_alpha = PNG_COLOR_TYPE_GRAY_ALPHA, rgb = PNG_COLOR_TYPE_RGB,
            palette = PNG_COLOR_TYPE_PALETTE, rgba = PNG_COLOR_TYPE_RGB_ALPHA;
  // A 40-entry palette with indices reduced mod 40, so every index is valid.
  Picture short_palette = random_picture(W, H, palette, 8);
  short_palette.palette.resize(40);
  for (auto& s : short_palette.samples) s %= 40;
  Picture past_palette = random_picture(W, H, palette, 8);
  past_palette.palette.resize(40);
  // Same 40 entries, but the indices are left random and indices_past_palette is set for the
  // fixture.
  past_palette.indices_past_palette = true;
  // A 16-bit key whose low bytes are another pixel's high bytes: SDL_image
  // keyed on the low bytes of the stripped samples.
  const png_color_16 key16{0, 0x1234, 0x5678, 0x9abc, 0};
  // Pixels 0, 28, 56 and so on are written by both passes; the second pass runs last and wins.
  // Those pixels hold 0x3400-style samples whose high bytes equal the key's low bytes.
  const Picture rgb16_keyed =
      with_pixels(with_pixels(with_key(random_picture(W, H, rgb, 16), key16), {0x1234, 0x5678, 0x9abc}, 4),
                  {0x3400, 0x7800, 0xbc00}, 7);
  // Covers every colour type at each legal depth, colour keys and palette alpha, and interlaced
  // pictures down to 1x1 and 3x2, where some Adam7 passes are empty.
  return {
      {"gray 1", random_picture(W, H, gray, 1)},
      {"gray 2", random_picture(W, H, gray, 2)},
      {"gray 4", random_picture(W, H, gray, 4)},
      {"gray 8", random_picture(W, H, gray, 8)},
      {"gray 16", random_picture(W, H, gray, 16)},
      {"gray 2 + tRNS", with_pixels(with_key(random_picture(W, H, gray, 2), {0, 0, 0, 0, 2}), {2})},
      {"gray 8 + tRNS of 0", with_pixels(with_key(random_picture(W, H, gray, 8), {0, 0, 0, 0, 0}), {0})},
      {"gray 8 + tRNS", with_pixels(with_key(random_picture(W, H, gray, 8), {0, 0, 0, 0, 77}), {77})},
      {"gray 16 + tRNS", with_pixels(with_key(random_picture(W, H, gray, 16), {0, 0, 0, 0, 0x4321}), {0x4321})},
      {"gray+alpha 8", random_picture(W, H, gray_alpha, 8)},
      {"gray+alpha 16", random_picture(W, H, gray_alpha, 16)},
      {"RGB 8", random_picture(W, H, rgb, 8)},
      {"RGB 16", random_picture(W, H, rgb, 16)},
      {"RGB 8 + tRNS", with_pixels(with_key(random_picture(W, H, rgb, 8), {0, 10, 20, 30, 0}), {10, 20, 30})},
      {"RGB 16 + tRNS", rgb16_keyed},
      {"palette 1", random_picture(W, H, palette, 1)},
      {"palette 2", random_picture(W, H, palette, 2)},
      {"palette 4", random_picture(W, H, palette, 4)},
      {"palette 8", random_picture(W, H, palette, 8)},
      {"palette 8, 40 colours", short_palette},
      {"palette 8, indices past its 40 colours", past_palette},
      {"palette 4 + tRNS, one entry transparent", with_palette_alpha(random_picture(W, H, palette, 4), {255, 255, 0, 255})},
      {"palette 8 + tRNS, first entry transparent", with_palette_alpha(random_picture(W, H, palette, 8), {0})},
      {"palette 8 + tRNS, all opaque", with_palette_alpha(random_picture(W, H, palette, 8), {255, 255, 255})},
      {"palette 1 + tRNS, both transparent", with_palette_alpha(random_picture(W, H, palette, 1), {0, 0})},
      {"palette 2 + tRNS, partial alpha", with_palette_alpha(random_picture(W, H, palette, 2), {0, 128, 255})},
      {"palette 8 + tRNS, partial alpha", with_palette_alpha(random_picture(W, H, palette, 8), {9, 0, 255, 200, 1})},
      {"RGBA 8", random_picture(W, H, rgba, 8)},
      {"RGBA 16", random_picture(W, H, rgba, 16)},
      {"interlaced gray 1", random_picture(W, H, gray, 1, true)},
      {"interlaced gray+alpha 16", random_picture(W, H, gray_alpha, 16, true)},
      {"interlaced RGB 16", random_picture(W, H, rgb, 16, true)},
      {"interlaced RGB 8 + tRNS", with_pixels(with_key(random_picture(W, H, rgb, 8, true), {0, 1, 2, 3, 0}), {1, 2, 3})},
      {"interlaced palette 4", random_picture(W, H, palette, 4, true)},
      {"interlaced palette 2 + tRNS, partial alpha", with_palette_alpha(random_picture(W, H, palette, 2, true), {0, 99})},
      {"interlaced RGBA 8", random_picture(W, H, rgba, 8, true)},
      {"interlaced RGBA 8, 1x1", random_picture(1, 1, rgba, 8, true)},
      {"interlaced palette 1, 3x2", random_picture(3, 2, palette, 1, true)},
  };
}

}  // namespace

// Each picture must load without printing and match sdl_image_load pixel for pixel. The comparison
// runs only when the load succeeded, since it loads the file again.
TEST_F(PngDecodeTest, EveryKindOfPictureGivesSdlImagesPixelsSilently) {
  int n = 0;
  for (const auto& [name, picture] : every_kind()) {
    const fs::path path = write("kind" + std::to_string(n++) + ".png", picture);
    const Outcome o = load(path);
    EXPECT_TRUE(o.taken) << name << ": " << o.message;
    EXPECT_EQ(o.printed, "") << name;
    if (o.taken) {
      EXPECT_TRUE(same_pixels(Surface::load(path.string()), media::sdl_image_load(path.string()))) << name;
    }
  }
}

TEST_F(PngDecodeTest, GamePicturesGiveSdlImagesPixels) {
  int pictures = 0;
  // Every .png in the build's assets folder is compared. At least one must exist, so an empty
  // folder cannot pass.
  for (const auto& entry : fs::directory_iterator(WOBBLIX_BUILD_DIR "/assets")) {
    if (entry.path().extension() != ".png") continue;
    ++pictures;
    EXPECT_TRUE(same_pixels(Surface::load(entry.path().string()), media::sdl_image_load(entry.path().string())))
        << entry.path();
  }
  EXPECT_GT(pictures, 0);
}

// libpng warns about a tRNS chunk beside an alpha channel and about an
// ancillary chunk with a bad CRC, and goes on: the picture is taken in silence.
TEST_F(PngDecodeTest, DecoderWarningsAreNotPrinted) {
  const Picture rgba = random_picture(5, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8);
  std::vector<Chunk> chunks = png_fixture::chunks_of(png_fixture::read_file(write("plain.png", rgba)));
  // Inserted right after IHDR: a 6-byte tRNS on a picture that already has an alpha channel.
  chunks.insert(chunks.begin() + 1, Chunk{"tRNS", std::string(6, '\0')});
  const fs::path alpha_and_trns = write("alpha_and_trns.png", chunks);
  std::string bytes = png_fixture::png_of(png_fixture::chunks_of(png_fixture::read_file(dir_ / "plain.png")));
  // A tEXt chunk with its CRC spoilt, before the data.
  std::string text = png_fixture::png_of({{"tEXt", std::string("Comment\0hello", 13)}}).substr(8);
  text.back() ^= 1;
  // Offset 33 is the 8-byte signature plus IHDR's 25 bytes (4 length, 4 type, 13 data, 4 CRC), so
  // tEXt goes straight after IHDR.
  bytes.insert(33, text);
  png_fixture::write_file(dir_ / "bad_text_crc.png", bytes);
  for (const fs::path& path : {alpha_and_trns, dir_ / "bad_text_crc.png"}) {
    const Outcome o = load(path);
    EXPECT_TRUE(o.taken) << path << ": " << o.message;
    EXPECT_EQ(o.printed, "") << path;
    // Both altered files must decode to exactly the pixels of plain.png.
    EXPECT_TRUE(same_pixels(Surface::load(path.string()), Surface::load((dir_ / "plain.png").string()))) << path;
  }
}

// The stream must inflate to exactly the rows the header makes, each pass of an
// interlaced picture counted on its own (small pictures leave passes empty).
// libpng wrote the pictures; one byte more or less is refused before decoding.
TEST_F(PngDecodeTest, ExactlyTheHeadersDataIsTakenAndOneByteMoreOrLessRefused) {
  const struct {
    int width, height, colour_type, bit_depth;
  } shapes[] = {
      {1, 1, PNG_COLOR_TYPE_GRAY, 1},   {2, 1, PNG_COLOR_TYPE_GRAY, 2},    {1, 5, PNG_COLOR_TYPE_PALETTE, 4},
      {3, 3, PNG_COLOR_TYPE_RGB, 16},   {9, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {5, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {17, 3, PNG_COLOR_TYPE_GRAY, 4},  {8, 8, PNG_COLOR_TYPE_PALETTE, 1},
  };
  int n = 0;
  for (const auto& s : shapes) {
    for (const bool interlaced : {false, true}) {
      const std::string name = std::to_string(s.width) + "x" + std::to_string(s.height) + " type " +
                               std::to_string(s.colour_type) + " depth " + std::to_string(s.bit_depth) +
                               (interlaced ? " interlaced" : "");
      const std::string file = "shape" + std::to_string(n++);
      const fs::path exact = write(file + ".png",
                                   random_picture(s.width, s.height, s.colour_type, s.bit_depth, interlaced));
      const std::vector<Chunk> chunks = png_fixture::chunks_of(png_fixture::read_file(exact));
      // The exact rows: all IDAT data joined and inflated, i.e. the filtered scanlines libpng
      // wrote.
      const std::string rows = png_fixture::inflate_all(png_fixture::idat_stream(chunks));
      const Outcome taken = load(exact);
      EXPECT_TRUE(taken.taken) << name << ": " << taken.message;
      const struct {
        const char* suffix;
        std::string rows;
        std::string reason;
      } changed[] = {
          {"_more.png", rows + '\0', "the picture holds more data than its size"},
          {"_less.png", rows.substr(0, rows.size() - 1), "the picture holds less data than its size"},
      };
      for (const auto& c : changed) {
        const fs::path path =
            write(file + c.suffix, png_fixture::with_stream(chunks, png_fixture::deflate_all(c.rows)));
        const Outcome o = load(path);
        EXPECT_EQ(o.message, "IMG_Load(" + path.string() + "): " + c.reason) << name;
        EXPECT_EQ(o.printed, "") << name;
      }
    }
  }
}

// A 16x16 picture whose one stream goes on with megabytes of zeros after its
// rows (a few hundred bytes on disk per megabyte): libpng alone would inflate
// them all, and say so on standard error. Refused from the header's bound.
TEST_F(PngDecodeTest, StreamOfZerosPastThePictureIsRefusedUnprinted) {
  const Picture small = random_picture(16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8);
  const std::vector<Chunk> chunks = png_fixture::chunks_of(png_fixture::read_file(write("small.png", small)));
  // 16 rows of 1 filter byte plus 16 x 4 sample bytes: 1040 bytes, followed by 8 MiB of zeros.
  const std::string rows = png_fixture::inflate_all(png_fixture::idat_stream(chunks));
  const std::string stream = png_fixture::deflate_all(rows + std::string(8 << 20, '\0'));
  const fs::path bomb = write("bomb.png", png_fixture::with_stream(chunks, stream, 8192));
  const Outcome o = load(bomb);
  EXPECT_EQ(o.message, "IMG_Load(" + bomb.string() + "): the picture holds more data than its size");
  EXPECT_EQ(o.printed, "");
}

TEST_F(PngDecodeTest, DataAfterTheStreamIsRefusedButNothingAfterThePictureIsRead) {
  const Picture small = random_picture(6, 5, PNG_COLOR_TYPE_RGB, 8);
  const std::vector<Chunk> chunks = png_fixture::chunks_of(png_fixture::read_file(write("small.png", small)));
  const std::string stream = png_fixture::idat_stream(chunks);
  std::vector<Chunk> second_chunk = chunks;
  for (auto it = second_chunk.begin(); it != second_chunk.end(); ++it) {
    if (it->type == "IDAT") {
      second_chunk.insert(it + 1, Chunk{"IDAT", png_fixture::deflate_all("more")});
      break;
    }
  }
  const struct {
    const char* name;
    std::vector<Chunk> chunks;
  } cases[] = {
      {"second_stream_same_chunk", png_fixture::with_stream(chunks, stream + png_fixture::deflate_all(""))},
      {"second_stream_next_chunk", second_chunk},
      {"trailing_byte", png_fixture::with_stream(chunks, stream + '\0')},
  };
  for (const auto& c : cases) {
    const fs::path path = write(std::string(c.name) + ".png", c.chunks);
    const Outcome o = load(path);
    EXPECT_EQ(o.message, "IMG_Load(" + path.string() + "): the picture holds data after its compressed stream")
        << c.name;
    EXPECT_EQ(o.printed, "") << c.name;
  }
  // Empty IDAT chunks after the end carry no data.
  std::vector<Chunk> empty_after = png_fixture::with_stream(chunks, stream);
  // Inserted before the last chunk, after the data.
  empty_after.insert(empty_after.end() - 1, Chunk{"IDAT", ""});
  EXPECT_TRUE(load(write("empty_after.png", empty_after)).taken);
  // Nothing after the picture's data is decoded, so a file may end there, even
  // without IEND or in the middle of a chunk, or carry more data after other
  // chunks, and still be taken, as it always was.
  const std::string whole = png_fixture::png_of(png_fixture::with_stream(chunks, stream));
  // 12 bytes is an empty IEND chunk (length, type, CRC), so no_end just lacks IEND. cut_end
  // removes 5 bytes and ends mid-chunk.
  const std::string no_end = whole.substr(0, whole.size() - 12);
  std::vector<Chunk> data_later = png_fixture::with_stream(chunks, stream);
  data_later.insert(data_later.end() - 1, Chunk{"tEXt", std::string("Comment\0later", 13)});
  // Data after another chunk type, here 1 MiB of zeros, is never reached, so it cannot be refused.
  data_later.insert(data_later.end() - 1, Chunk{"IDAT", png_fixture::deflate_all(std::string(1 << 20, '\0'))});
  for (const auto& [name, bytes] : {std::pair{"no_end", no_end}, std::pair{"cut_end", whole.substr(0, whole.size() - 5)},
                                    std::pair{"data_later", png_fixture::png_of(data_later)}}) {
    const fs::path path = dir_ / (std::string(name) + ".png");
    png_fixture::write_file(path, bytes);
    const Outcome o = load(path);
    EXPECT_TRUE(o.taken) << name << ": " << o.message;
    EXPECT_EQ(o.printed, "") << name;
  }
}

// Broken files are refused with a reason after the file's name, whether the
// layer's checks or libpng find the fault, and nothing is printed.
TEST_F(PngDecodeTest, BrokenPictureIsRefusedWithAReasonAndNothingPrinted) {
  const Picture small = random_picture(6, 5, PNG_COLOR_TYPE_PALETTE, 4);
  const std::string good = png_fixture::read_file(write("good.png", small));
  const std::vector<Chunk> chunks = png_fixture::chunks_of(good);  // IHDR PLTE IDAT IEND
  // Copies the chunks and changes one IHDR data byte. Width is bytes 0..3, height 4..7, then bit
  // depth at 8, colour type 9, compression 10, filter 11 and interlace 12.
  const auto header = [&](int byte, char value) {
    std::vector<Chunk> c = chunks;
    c[0].data[static_cast<std::size_t>(byte)] = value;
    return c;
  };
  const auto without = [&](const std::string& type) {
    std::vector<Chunk> c;
    for (const Chunk& k : chunks) {
      if (k.type != type) c.push_back(k);
    }
    return c;
  };
  const std::string stream = png_fixture::idat_stream(chunks);
  std::vector<Chunk> split = png_fixture::with_stream(chunks, stream, stream.size() / 2 + 1);
  // A tEXt chunk inserted among the split IDAT chunks means only part of the stream is read, which
  // the loader reports as less data.
  split.insert(split.begin() + 3, Chunk{"tEXt", std::string("Comment\0split", 13)});
  std::string corrupt_stream = stream;
  // Byte 2 is the first deflate block header. 0xff sets the reserved block type, so zlib rejects
  // it and the reason comes from libpng.
  corrupt_stream[2] = '\xff';
  std::string bad_checksum = stream;
  bad_checksum.back() ^= 1;  // the stream's Adler-32
  std::string bad_crc = good;
  // Byte 29 is 8 signature + 8 (length and type) + 13 data bytes, the first byte of IHDR's CRC.
  bad_crc[29] ^= 1;  // IHDR's CRC
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;  // empty: libpng's, whatever it says
  } cases[] = {
      {"zero_width", png_fixture::png_of(header(3, 0)), "the picture's header is invalid (0x5 pixels)"},
      {"depth_3", png_fixture::png_of(header(8, 3)), "the picture's header is invalid (bit depth 3 with colour type 3)"},
      {"palette_16", png_fixture::png_of(header(8, 16)),
       "the picture's header is invalid (bit depth 16 with colour type 3)"},
      {"colour_type_5", png_fixture::png_of(header(9, 5)), "the picture's header is invalid (colour type 5)"},
      {"compression_1", png_fixture::png_of(header(10, 1)), "the picture's header is invalid (compression method 1)"},
      {"filter_1", png_fixture::png_of(header(11, 1)), "the picture's header is invalid (filter method 1)"},
      {"interlace_2", png_fixture::png_of(header(12, 2)), "the picture's header is invalid (interlace method 2)"},
      {"no_data", png_fixture::png_of(without("IDAT")), "the picture holds no data"},
      {"cut_in_data", good.substr(0, good.size() - 20), "the picture is cut short"},
      {"split_data", png_fixture::png_of(split), "the picture holds less data than its size"},
      {"corrupt_stream", png_fixture::png_of(png_fixture::with_stream(chunks, corrupt_stream)), ""},
      {"bad_checksum", png_fixture::png_of(png_fixture::with_stream(chunks, bad_checksum)),
       "the picture's data is corrupt (incorrect data check)"},
      {"bad_header_crc", bad_crc, ""},
      {"no_palette", png_fixture::png_of(without("PLTE")), ""},
  };
  for (const auto& c : cases) {
    const fs::path path = dir_ / (std::string(c.name) + ".png");
    png_fixture::write_file(path, c.bytes);
    const Outcome o = load(path);
    const std::string prefix = "IMG_Load(" + path.string() + "): ";
    // With no fixed reason, only the prefix and a non-empty reason after it are required.
    if (c.reason.empty()) {
      EXPECT_THAT(o.message, ::testing::StartsWith(prefix)) << c.name;
      EXPECT_GT(o.message.size(), prefix.size()) << c.name;
    } else {
      EXPECT_EQ(o.message, prefix + c.reason) << c.name;
    }
    // Every broken file must be refused without writing anything to standard error.
    EXPECT_EQ(o.printed, "") << c.name << ": " << o.message;
  }
}
