#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace landmarker::detail {

// Far above the real models (about 3 MB each), far below what would hurt to read.
constexpr std::uint64_t kMaxBundleBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{64} << 20;

// Checks that a zip archive held in memory lists each of `members` with a
// recorded size and CRC-32, within kMaxMemberBytes, reading its directory only;
// throws as read_zip_member does for the same faults. `label` names the archive.
void check_zip_members(std::span<const std::uint8_t> archive, const std::string& label,
                       const std::vector<std::string>& members);

// Reads `member` from a zip archive held in memory and checks it against its
// recorded size and CRC-32; `label` names the archive in errors.
std::vector<std::uint8_t> read_zip_member(std::span<const std::uint8_t> archive, const std::string& label,
                                          const std::string& member);

}  // namespace landmarker::detail
