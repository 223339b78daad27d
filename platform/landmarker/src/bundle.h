#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace landmarker::detail {

// Reads `member` from a zip archive held in memory; `label` names it in errors.
std::vector<std::uint8_t> read_zip_member(std::span<const std::uint8_t> archive, const std::string& label,
                                          const std::string& member);

}  // namespace landmarker::detail
