#include "png_data_check.h"

#include <cstring>
#include <optional>

#include "inflater.h"

namespace media::detail {
namespace {

constexpr std::size_t SIGNATURE_BYTES = 8;
constexpr std::size_t CHUNK_OVERHEAD = 12;  // length, type, CRC
constexpr std::uint32_t MAX_CHUNK_LENGTH = 0x7fffffff;

struct Chunk {
  std::size_t at;  // offset of its length field
  std::uint32_t length;
  char type[4];

  const std::uint8_t* data(const std::vector<std::uint8_t>& bytes) const { return bytes.data() + at + 8; }
  std::size_t next() const { return at + CHUNK_OVERHEAD + length; }
  bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// The chunk at `at`, or none when it does not fit in the file.
std::optional<Chunk> chunk_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  if (bytes.size() - at < CHUNK_OVERHEAD) return std::nullopt;
  Chunk c{at, 0, {}};
  for (int i = 0; i < 4; ++i) c.length = (c.length << 8) | bytes[at + i];
  std::memcpy(c.type, bytes.data() + at + 4, 4);
  if (c.length > MAX_CHUNK_LENGTH || c.length > bytes.size() - at - CHUNK_OVERHEAD) return std::nullopt;
  return c;
}

struct IdatRun {
  std::size_t first = 0;  // offset of the first IDAT chunk; 0: none
  std::size_t end = 0;    // offset just past the last one
};

// Walks the chunks up to the end of the first IDAT run; the run, or the reason
// the layout is bad. What follows the run is never decoded, so, as before, a
// file may end there or carry anything after it.
std::string find_idat_run(const std::vector<std::uint8_t>& bytes, IdatRun& run) {
  for (std::size_t at = SIGNATURE_BYTES;;) {
    const auto c = chunk_at(bytes, at);
    if (!c) {
      if (run.first != 0) break;
      return "the picture is cut short";
    }
    if (!c->is("IDAT")) {
      if (run.first != 0 || c->is("IEND")) break;
    } else {
      if (run.first == 0) run.first = at;
      run.end = c->next();
    }
    at = c->next();
  }
  if (run.first == 0) return "the picture holds no data";
  return {};
}

}  // namespace

std::string png_data_fault(const std::vector<std::uint8_t>& bytes, const PngHeader& header) {
  IdatRun run;
  if (std::string fault = find_idat_run(bytes, run); !fault.empty()) return fault;
  const std::uint64_t expected = header.data_bytes();
  Inflater inflater(expected);
  bool ended = false;
  for (std::size_t at = run.first; at < run.end;) {
    const Chunk c = *chunk_at(bytes, at);
    at = c.next();
    if (ended) {
      if (c.length != 0) return "the picture holds data after its compressed stream";
      continue;
    }
    switch (inflater.feed(c.data(bytes), c.length)) {
      case Inflater::Stop::need_input:
        break;
      case Inflater::Stop::over_limit:
        return "the picture holds more data than its size";
      case Inflater::Stop::corrupt:
        return "the picture's data is corrupt (" + inflater.message() + ")";
      case Inflater::Stop::stream_end:
        if (inflater.unused() != 0) return "the picture holds data after its compressed stream";
        ended = true;
        break;
    }
  }
  if (inflater.produced() < expected) return "the picture holds less data than its size";
  if (!ended) return "the picture's compressed stream is cut short";
  return {};
}

}  // namespace media::detail
