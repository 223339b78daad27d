#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "media/surface.h"

namespace media::detail {

// A PNG, whose chunks png_data_fault() has passed, decoded into the layer's
// ARGB8888 with the pixels SDL_image's loader and SDL's conversion to ARGB8888
// gave: the same libpng transforms, the same intermediate picture (palette,
// colour key from tRNS) where that is not already ARGB. libpng's warnings are
// dropped; its errors throw MediaError "<call>: <libpng's text>".
Surface decode_png(const std::vector<std::uint8_t>& bytes, const std::string& call);

}  // namespace media::detail
