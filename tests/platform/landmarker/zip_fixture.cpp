/*
 * Assembles a zip archive in memory. Each member's local header and body are appended in order
 * while its central directory entry is built alongside, and the directory and end record follow.
 * Members made of zeros are written as a hand-built fixed-Huffman deflate stream. The CRC, sizes,
 * method and encryption flag can be overridden so tests can feed the reader broken archives.
 */
#include "zip_fixture.h"

namespace zip_fixture {

namespace {

// Standard reflected CRC-32 as zip uses it, over bytes followed by zeros extra zero bytes, so a
// zeros member gets the CRC of its unpacked content without building it.
std::uint32_t crc32_of(const std::vector<std::uint8_t>& bytes, std::uint32_t zeros) {
  std::uint32_t c = 0xFFFFFFFFu;
  auto step = [&c](std::uint8_t b) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  };
  for (std::uint8_t b : bytes) step(b);
  for (std::uint32_t i = 0; i < zeros; ++i) step(0);
  return c ^ 0xFFFFFFFFu;
}

// A fixed-Huffman deflate stream of `count` zero bytes: one literal, then copies of
// 258 bytes at distance 1, then literals for the rest.
std::vector<std::uint8_t> deflate_zeros(std::uint32_t count) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  // Packs bits into acc from bit 0 upward and emits a byte each time 8 have collected.
  auto put = [&](std::uint32_t value, int n) {  // least significant bit first
    for (int i = 0; i < n; ++i) {
      acc |= ((value >> i) & 1u) << bits;
      if (++bits == 8) {
        out.push_back(static_cast<std::uint8_t>(acc));
        acc = 0;
        bits = 0;
      }
    }
  };
  auto code = [&](std::uint32_t value, int n) {  // Huffman codes go most significant bit first
    for (int i = n - 1; i >= 0; --i) put((value >> i) & 1u, 1);
  };
  put(1, 1);  // final block
  put(1, 2);  // fixed codes
  std::uint32_t left = count;
  if (left > 0) {
    // The first zero must be a literal so that the distance-1 copies have a byte to repeat.
    code(0x30, 8);  // literal 0
    --left;
  }
  // For 600 zeros: 1 literal, then 2 copies covering 516, then 83 literals.
  for (; left >= 258; left -= 258) {
    code(0xC5, 8);  // length 258
    code(0, 5);     // distance 1
  }
  for (; left > 0; --left) code(0x30, 8);
  code(0, 7);  // end of block
  // Flushes the last partial byte, with its unused high bits zero.
  if (bits > 0) out.push_back(static_cast<std::uint8_t>(acc));
  return out;
}

// Little-endian, low byte first.
void u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  u16(out, v & 0xFFFFu);
  u16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> archive(const std::vector<Member>& members) {
  std::vector<std::uint8_t> out, central;
  for (const Member& m : members) {
    const bool deflated = m.zeros > 0;
    const std::vector<std::uint8_t> body = deflated ? deflate_zeros(m.zeros) : m.data;
    const std::uint32_t crc = crc32_of(m.data, m.zeros) ^ m.crc_flip;
    // The recorded uncompressed size defaults to the real one: the zero count, or the stored
    // data's length.
    const std::uint32_t size = m.recorded_size.value_or(deflated ? m.zeros : static_cast<std::uint32_t>(m.data.size()));
    // Taken before the local header is written, so the central entry points at its start.
    const auto offset = static_cast<std::uint32_t>(out.size());
    auto common = [&](std::vector<std::uint8_t>& h) {  // version needed .. name length
      u16(h, 20);
      // Only the flag bit is set; the body stays plain.
      u16(h, m.encrypted ? 1 : 0);
      u16(h, m.method.value_or(deflated ? 8 : 0));
      u16(h, 0);
      u16(h, 0x21);  // 1980-01-01
      u32(h, crc);
      // The compressed size is always the body's real length; only the uncompressed size can be
      // overridden.
      u32(h, static_cast<std::uint32_t>(body.size()));
      u32(h, size);
      u16(h, static_cast<std::uint32_t>(m.name.size()));
      u16(h, 0);
    };
    u32(out, 0x04034b50);
    common(out);
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), body.begin(), body.end());

    u32(central, 0x02014b50);
    u16(central, 20);
    common(central);
    for (int i = 0; i < 3; ++i) u16(central, 0);  // comment, disk, internal attributes
    u32(central, 0);                             // external attributes
    u32(central, offset);
    central.insert(central.end(), m.name.begin(), m.name.end());
  }
  // Offset of the central directory, recorded in the end record.
  const auto central_at = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  u32(out, 0x06054b50);
  u16(out, 0);
  u16(out, 0);
  // Entries on this disk and entries in total, both the member count.
  u16(out, static_cast<std::uint32_t>(members.size()));
  u16(out, static_cast<std::uint32_t>(members.size()));
  u32(out, static_cast<std::uint32_t>(central.size()));
  u32(out, central_at);
  u16(out, 0);
  return out;
}

}  // namespace zip_fixture
