#pragma once
#include <cstdint>
#include <span>

namespace landmarker::detail {

// The zip format's CRC-32 (reflected polynomial 0xEDB88320).
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace landmarker::detail
