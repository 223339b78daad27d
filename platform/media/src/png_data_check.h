#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "png_header.h"

namespace media::detail {

// Why the chunks of a PNG with a sound `header` are not fit to decode, or empty
// when they are: chunks must lie within the file up to the end of the first
// run of IDAT chunks (nothing after it is decoded), and that run's one zlib
// stream must inflate to exactly header.data_bytes(), with nothing after its end. Inflates at most a little
// past that many bytes whatever the file holds, so a stream of gigabytes behind
// a small picture costs no more than the picture.
std::string png_data_fault(const std::vector<std::uint8_t>& bytes, const PngHeader& header);

}  // namespace media::detail
