#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media::detail {

// A PNG's IHDR fields, read from the signature and the leading IHDR chunk.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bit_depth = 0;
  std::uint8_t colour_type = 0;
  std::uint8_t compression = 0;
  std::uint8_t filter = 0;
  std::uint8_t interlace = 0;

  // None unless `bytes` start with the signature and a 13-byte IHDR chunk.
  static std::optional<PngHeader> read(const std::vector<std::uint8_t>& bytes);

  // Why the fields do not describe a picture PNG allows (zero size, a bit depth
  // the colour type does not take, an unknown method); empty when they do.
  std::string fault() const;

  // Bytes the picture's compressed stream inflates to: each row of each
  // interlace pass is a filter byte and its packed samples. Only for a header
  // without fault.
  std::uint64_t data_bytes() const;
};

}  // namespace media::detail
