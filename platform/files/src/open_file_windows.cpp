#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "open_file.h"

namespace files::detail {

namespace {

// Windows error codes, told in the system's words ("Access is denied"), not as
// C errno values.
std::error_code last_error() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// Our paths are UTF-8, as SDL gives them; the narrow calls would take the
// local code page instead.
bool widen(const std::string& utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  const int length = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), n) == n;
}

}  // namespace

OpenFile::OpenFile(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) {
    fail(FileFault::cannot_open, last_error());
    return;
  }
  // Others may go on writing, renaming or deleting it: the player's editor is
  // never locked out. Backup semantics open a folder too, so it is named as one.
  HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    fail(FileFault::cannot_open, last_error());
    return;
  }
  handle_ = h;
  // A pipe, the console or a serial port could block a read or never end.
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(h);
  FILE_STANDARD_INFO info{};
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    fail(FileFault::cannot_read, last_error());
  } else if (type != FILE_TYPE_DISK) {
    fail(FileFault::not_regular);
  } else if (!::GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info)) {
    fail(FileFault::cannot_read, last_error());
  } else if (info.Directory) {
    fail(FileFault::directory);
  } else {
    size_ = static_cast<std::uintmax_t>(info.EndOfFile.QuadPart);
  }
}

std::ptrdiff_t OpenFile::read(std::uint8_t* data, std::size_t n) {
  // ReadFile counts in 32 bits; the caller reads on until the end.
  const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(n, std::size_t{1} << 30));
  DWORD got = 0;
  if (!::ReadFile(handle_, data, ask, &got, nullptr)) {
    error_ = last_error();
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

void OpenFile::close() noexcept {
  if (handle_ != kNone) ::CloseHandle(handle_);
  handle_ = kNone;
}

}  // namespace files::detail
