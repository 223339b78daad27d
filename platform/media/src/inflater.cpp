/*
 * Implements Inflater on zlib. Each feed call runs inflate repeatedly into the reused scratch
 * buffer and adds the bytes written to produced_. The limit is checked after every call, so at
 * most one scratch buffer's worth of output past the limit is ever made. Input longer than zlib's
 * uInt counter is handed over in pieces. After need_input, feed takes the next part of the same
 * stream.
 */
#include "inflater.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "media/error.h"

namespace media::detail {
namespace {

// Small enough to stay in cache; the output is never kept.
constexpr std::size_t SCRATCH_BYTES = 32 * 1024;

}  // namespace

// Value-initialising the z_stream leaves zalloc, zfree and opaque null, which makes inflateInit
// use zlib's default allocator.
Inflater::Inflater(std::uint64_t limit) : stream_(new z_stream{}), scratch_(SCRATCH_BYTES), limit_(limit) {
  if (inflateInit(stream_) != Z_OK) {
    const std::string why = stream_->msg ? stream_->msg : "out of memory";
    delete stream_;
    throw MediaError("inflateInit: " + why);
  }
}

Inflater::~Inflater() {
  if (stream_) {
    inflateEnd(stream_);
    delete stream_;
  }
}

Inflater::Inflater(Inflater&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      scratch_(std::move(other.scratch_)),
      limit_(other.limit_),
      produced_(other.produced_),
      unused_(other.unused_),
      message_(std::move(other.message_)) {}

Inflater& Inflater::operator=(Inflater&& other) noexcept {
  if (this != &other) {
    // The old state moves into a temporary, whose destructor ends the old zlib stream when this
    // block closes.
    Inflater gone(std::move(*this));
    stream_ = std::exchange(other.stream_, nullptr);
    scratch_ = std::move(other.scratch_);
    limit_ = other.limit_;
    produced_ = other.produced_;
    unused_ = other.unused_;
    message_ = std::move(other.message_);
  }
  return *this;
}

Inflater::Stop Inflater::feed(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t MAX_IN = std::numeric_limits<uInt>::max();
  stream_->next_in = const_cast<Bytef*>(data);  // zlib's API is not const-correct
  std::size_t left = size;
  // Only as much input as avail_in can hold is handed over at a time; left counts the bytes still
  // waiting.
  stream_->avail_in = static_cast<uInt>(std::min(left, MAX_IN));
  left -= stream_->avail_in;
  for (;;) {
    stream_->next_out = scratch_.data();
    stream_->avail_out = static_cast<uInt>(scratch_.size());
    const int rc = inflate(stream_, Z_NO_FLUSH);
    produced_ += scratch_.size() - stream_->avail_out;
    // The count includes the output of this last call, so produced() can exceed the limit by up to
    // one scratch buffer.
    if (produced_ > limit_) return Stop::over_limit;
    if (rc == Z_STREAM_END) {
      // The unused count covers bytes zlib did not read from the current piece plus every byte
      // never handed to it.
      unused_ = stream_->avail_in + left;
      return Stop::stream_end;
    }
    // Z_BUF_ERROR only means inflate could make no progress this call, so it is treated like Z_OK
    // and the loop supplies input or room.
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      message_ = stream_->msg ? stream_->msg : rc == Z_NEED_DICT ? "needs a preset dictionary" : "zlib error " + std::to_string(rc);
      return Stop::corrupt;
    }
    // Output room left over means zlib has used up its input.
    if (stream_->avail_out != 0 && stream_->avail_in == 0) {
      if (left == 0) return Stop::need_input;
      stream_->avail_in = static_cast<uInt>(std::min(left, MAX_IN));
      left -= stream_->avail_in;
    }
  }
}

}  // namespace media::detail
