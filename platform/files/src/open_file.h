#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "files/regular_file.h"

namespace files::detail {

// A file opened for reading without waiting on it (a FIFO would wait for a
// writer for ever), closed when it goes. What it is comes from the open file
// itself, so nothing can be swapped in between.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path);
  ~OpenFile() { close(); }
  OpenFile(OpenFile&& other) noexcept
      : handle_(std::exchange(other.handle_, kNone)), fault_(other.fault_), error_(other.error_), size_(other.size_) {}
  OpenFile& operator=(OpenFile&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = std::exchange(other.handle_, kNone);
      fault_ = other.fault_;
      error_ = other.error_;
      size_ = other.size_;
    }
    return *this;
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // none for a regular file; cannot_open, cannot_read (with error()), directory
  // or not_regular otherwise.
  FileFault fault() const { return fault_; }
  const std::error_code& error() const { return error_; }
  // The size when it was opened: only a hint, the file may change while it is read.
  std::uintmax_t size() const { return size_; }

  // Reads at most `n` bytes on from the last read: how many, 0 at the end, or
  // -1 with error() set.
  std::ptrdiff_t read(std::uint8_t* data, std::size_t n);

 private:
#if defined(_WIN32)
  using Native = void*;  // a HANDLE, without the system's header here
  static constexpr Native kNone = nullptr;
#else
  using Native = int;
  static constexpr Native kNone = -1;
#endif

  void close() noexcept;
  void fail(FileFault fault, std::error_code error = {}) {
    fault_ = fault;
    error_ = error;
  }

  Native handle_ = kNone;
  FileFault fault_ = FileFault::none;
  std::error_code error_;
  std::uintmax_t size_ = 0;
};

}  // namespace files::detail
