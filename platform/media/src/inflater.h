#pragma once
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace media::detail {

// A zlib stream inflated piece by piece into a small scratch buffer and
// thrown away, only to count what it holds. Stops as soon as the count passes
// a limit, so the work is bounded by the limit, not by the input. Move-only.
class Inflater {
 public:
  enum class Stop {
    need_input,   // every byte given was used and the stream goes on
    stream_end,   // the stream ended; unused() bytes of the input were left
    over_limit,   // more output than the limit
    corrupt,      // zlib refused the data; message() says why
  };

  explicit Inflater(std::uint64_t limit);  // throws MediaError naming inflateInit
  ~Inflater();
  Inflater(Inflater&& other) noexcept;
  Inflater& operator=(Inflater&& other) noexcept;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates the next `size` bytes of the stream.
  Stop feed(const std::uint8_t* data, std::size_t size);

  std::uint64_t produced() const { return produced_; }
  std::size_t unused() const { return unused_; }
  const std::string& message() const { return message_; }

 private:
  z_stream* stream_ = nullptr;  // on the heap: zlib keeps pointers to it
  std::vector<Bytef> scratch_;
  std::uint64_t limit_ = 0;
  std::uint64_t produced_ = 0;
  std::size_t unused_ = 0;
  std::string message_;
};

}  // namespace media::detail
