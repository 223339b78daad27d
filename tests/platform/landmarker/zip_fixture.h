#pragma once
// Writes small zip archives in memory, with faults on demand, for the bundle reader's tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zip_fixture {

struct Member {
  std::string name{};
  std::vector<std::uint8_t> data{};  // stored as it is
  // When set, the member is this many zero bytes instead, deflated (a few hundred
  // bytes of archive per megabyte of member).
  std::uint32_t zeros = 0;
  std::uint32_t crc_flip = 0;                  // XORed into the recorded CRC-32
  std::optional<std::uint32_t> recorded_size{};  // the size the archive claims
  std::optional<std::uint16_t> method{};         // the compression method it claims
  bool encrypted = false;                        // flagged as encrypted (the bytes are not)
};

std::vector<std::uint8_t> archive(const std::vector<Member>& members);

}  // namespace zip_fixture
