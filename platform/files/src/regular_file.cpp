/*
 * Checks, and optionally reads, a regular file whose size must lie between 1 and max_bytes,
 * reporting the outcome as a FileCheck of fault, system error, size and limit. Both public calls
 * open the file through detail::OpenFile and share check_of, which takes the open's fault and
 * error, then applies the size rule. read_regular_file does not trust that size: it reads to end
 * of file, growing its buffer to at most max_bytes + 1. reason() turns any fault into text.
 */
#include "files/regular_file.h"

#include <algorithm>
#include <cerrno>

#include "open_file.h"

namespace files {

std::string FileCheck::reason() const {
  switch (fault) {
    case FileFault::none:
      return {};
    case FileFault::cannot_open:
    case FileFault::cannot_read:
      return error.message();
    case FileFault::directory:
      return std::generic_category().message(EISDIR);
    case FileFault::not_regular:
      return "not a regular file";
    case FileFault::empty:
      return "the file is empty";
    case FileFault::too_large:
      // For example, size 5000 with limit 4096 gives "too large (5000 bytes, at most 4096)".
      return "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")";
  }
  return {};
}

namespace {

// The one rule, whatever the system: a regular file of 1 to `max_bytes` bytes.
FileCheck check_of(const detail::OpenFile& file, std::uintmax_t max_bytes) {
  FileCheck check;
  check.fault = file.fault();
  check.error = file.error();
  // A failed open returns here, so size and limit are not set.
  if (!check) return check;
  check.size = file.size();
  check.limit = max_bytes;
  if (check.size == 0) {
    check.fault = FileFault::empty;
  } else if (check.size > max_bytes) {
    check.fault = FileFault::too_large;
  }
  return check;
}

}  // namespace

FileCheck check_regular_file(const std::string& path, std::uintmax_t max_bytes) {
  return check_of(detail::OpenFile(path), max_bytes);
}

FileBytes read_regular_file(const std::string& path, std::uintmax_t max_bytes) {
  FileBytes out;
  detail::OpenFile file(path);
  // Assigns only the FileCheck base; bytes stays empty.
  static_cast<FileCheck&>(out) = check_of(file, max_bytes);
  if (!out) return out;
  // The size is a hint: the file may change while it is read, and one byte past
  // the limit is enough to refuse it.
  out.bytes.resize(static_cast<std::size_t>(out.size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == out.bytes.size()) {
      // The buffer is full and already holds more than max_bytes, which is enough to refuse the
      // file, so reading stops.
      if (got > max_bytes) break;
      // Growth is doubling plus 4096, capped at max_bytes + 1; e.g. got 100, limit 1000: min(1001,
      // 4296) = 1001.
      out.bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(max_bytes + 1, got * 2 + 4096)));
    }
    const std::ptrdiff_t n = file.read(out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0) {
      out.fault = FileFault::cannot_read;
      out.error = file.error();
      out.bytes.clear();
      return out;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.size = got;
  // The rule is judged again on the bytes actually read, since the file may have grown or shrunk.
  if (got > max_bytes) {
    out.fault = FileFault::too_large;
  } else if (got == 0) {
    out.fault = FileFault::empty;
  }
  // Drops the spare slot, or every byte when a fault remains.
  out.bytes.resize(out ? got : 0);
  return out;
}

}  // namespace files
