/*
 * Opens a path for reading and sorts out what it is on POSIX systems. The constructor opens
 * without blocking, then classifies the open descriptor with fstat, so any fault is recorded
 * rather than thrown. read and close act on that same descriptor, which stays held even when a
 * fault was recorded.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "open_file.h"

namespace files::detail {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

OpenFile::OpenFile(const std::string& path) {
  int fd = -1;
  // open is retried while a signal interrupts it (EINTR); any other failure becomes cannot_open
  // with errno.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    fail(FileFault::cannot_open, last_error());
    return;
  }
  // The descriptor is kept before the checks, so a directory or FIFO is still closed by the
  // destructor.
  handle_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    fail(FileFault::cannot_read, last_error());
  } else if (S_ISDIR(st.st_mode)) {
    fail(FileFault::directory);
  } else if (!S_ISREG(st.st_mode)) {
    fail(FileFault::not_regular);
  } else {
    size_ = static_cast<std::uintmax_t>(st.st_size);
  }
}

std::ptrdiff_t OpenFile::read(std::uint8_t* data, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(handle_, data, n);
    // Zero means end of file.
    if (got >= 0) return got;
    if (errno != EINTR) {
      error_ = last_error();
      return -1;
    }
  }
}

void OpenFile::close() noexcept {
  if (handle_ != kNone) ::close(handle_);
  handle_ = kNone;
}

}  // namespace files::detail
