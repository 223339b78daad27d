#include "files/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#if defined(_WIN32)
#include <filesystem>
#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

std::string FileCheck::reason() const {
  switch (fault) {
    case FileFault::none:
      return {};
    case FileFault::cannot_open:
    case FileFault::cannot_read:
      return std::generic_category().message(error);
    case FileFault::directory:
      return std::generic_category().message(EISDIR);
    case FileFault::not_regular:
      return "not a regular file";
    case FileFault::too_large:
      return "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")";
  }
  return {};
}

namespace {

FileCheck fault_of(FileFault fault, int error = 0) {
  FileCheck check;
  check.fault = fault;
  check.error = error;
  return check;
}

}  // namespace

#if defined(_WIN32)

// Windows has no FIFOs to wait on in the file system: ask it, then read.
namespace {

FileCheck inspect(const std::string& path, std::uintmax_t max_bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return fault_of(FileFault::cannot_open, ec.value());
  if (fs::is_directory(status)) return fault_of(FileFault::directory);
  if (!fs::is_regular_file(status)) return fault_of(FileFault::not_regular);
  FileCheck check;
  check.limit = max_bytes;
  check.size = fs::file_size(path, ec);
  if (ec) return fault_of(FileFault::cannot_read, ec.value());
  if (check.size > max_bytes) check.fault = FileFault::too_large;
  return check;
}

}  // namespace

FileCheck check_regular_file(const std::string& path, std::uintmax_t max_bytes) {
  FileCheck check = inspect(path, max_bytes);
  if (check && !std::ifstream(path, std::ios::binary)) return fault_of(FileFault::cannot_open, EACCES);
  return check;
}

FileBytes read_regular_file(const std::string& path, std::uintmax_t max_bytes) {
  FileBytes out;
  static_cast<FileCheck&>(out) = inspect(path, max_bytes);
  if (!out) return out;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    static_cast<FileCheck&>(out) = fault_of(FileFault::cannot_open, EACCES);
    return out;
  }
  out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) static_cast<FileCheck&>(out) = fault_of(FileFault::cannot_read, EIO);
  return out;
}

#else

namespace {

// An open file descriptor, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// Opens without waiting (a FIFO would wait for a writer for ever), then asks
// the open file itself what it is, so nothing can be swapped in between.
FileCheck open_checked(const std::string& path, std::uintmax_t max_bytes, Descriptor& fd) {
  int raw = -1;
  do {
    raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return fault_of(FileFault::cannot_open, errno);
  fd.reset(raw);
  struct stat st {};
  if (::fstat(raw, &st) != 0) return fault_of(FileFault::cannot_read, errno);
  if (S_ISDIR(st.st_mode)) return fault_of(FileFault::directory);
  if (!S_ISREG(st.st_mode)) return fault_of(FileFault::not_regular);
  FileCheck check;
  check.size = static_cast<std::uintmax_t>(st.st_size);
  check.limit = max_bytes;
  if (check.size > max_bytes) check.fault = FileFault::too_large;
  return check;
}

}  // namespace

FileCheck check_regular_file(const std::string& path, std::uintmax_t max_bytes) {
  Descriptor fd;
  return open_checked(path, max_bytes, fd);
}

FileBytes read_regular_file(const std::string& path, std::uintmax_t max_bytes) {
  FileBytes out;
  Descriptor fd;
  static_cast<FileCheck&>(out) = open_checked(path, max_bytes, fd);
  if (!out) return out;
  // The size is a hint: the file may change while it is read, and one byte past
  // the limit is enough to refuse it.
  out.bytes.resize(static_cast<std::size_t>(out.size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == out.bytes.size()) {
      if (got > max_bytes) break;
      out.bytes.resize(std::min<std::uintmax_t>(max_bytes + 1, got * 2 + 4096));
    }
    const ssize_t n = ::read(fd.get(), out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      static_cast<FileCheck&>(out) = fault_of(FileFault::cannot_read, errno);
      out.bytes.clear();
      return out;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.size = got;
  if (got > max_bytes) {
    out.fault = FileFault::too_large;
    out.bytes.clear();
    return out;
  }
  out.bytes.resize(got);
  return out;
}

#endif

}  // namespace files
