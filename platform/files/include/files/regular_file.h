#pragma once
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace files {

// Why a file could not be taken.
enum class FileFault {
  none,
  cannot_open,   // the system refused to open it (missing, no permission, ...)
  directory,
  not_regular,   // a FIFO, a device, a socket: reading it could block or never end
  empty,         // no byte to read: never a picture, a sound, a font or a bundle
  too_large,
  cannot_read,
};

// What was found at a path. Links are followed.
struct FileCheck {
  FileFault fault = FileFault::none;
  std::error_code error;    // the system's own error for cannot_open and cannot_read
  std::uintmax_t size = 0;  // bytes, once known
  std::uintmax_t limit = 0;

  explicit operator bool() const { return fault == FileFault::none; }
  // The fault in plain words, the system's own where it gave one
  // ("No such file or directory", "Is a directory", "not a regular file",
  // "the file is empty").
  std::string reason() const;
};

struct FileBytes : FileCheck {
  std::vector<std::uint8_t> bytes;  // the whole file when there is no fault
};

// Whether `path` is a regular file of 1 to `max_bytes` bytes that can be opened
// for reading. Never waits on a FIFO or a device.
FileCheck check_regular_file(const std::string& path, std::uintmax_t max_bytes);

// The whole content of `path` under the same rule, read in bounded steps. A file
// that grows past `max_bytes` while it is read is too large, one that shrinks to
// nothing is empty.
FileBytes read_regular_file(const std::string& path, std::uintmax_t max_bytes);

}  // namespace files
