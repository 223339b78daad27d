#include "output_file.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

OutputFile::OutputFile(std::string role, std::string path)
    : role_(std::move(role)), path_(std::move(path)) {
  errno = 0;
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) fail("fopen", errno);
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

void OutputFile::write(std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("fwrite", errno);
  if (std::fflush(file_) != 0) fail("fflush", errno);
}

void OutputFile::close() {
  std::FILE* file = file_;
  file_ = nullptr;  // gone even when the close fails
  errno = 0;
  if (file && std::fclose(file) != 0) fail("fclose", errno);
}

void OutputFile::fail(const char* call, int err) const {
  // stdio need not set errno; without it the call's failure is all we know.
  const std::string reason = err ? std::generic_category().message(err) : "failed";
  throw std::runtime_error(role_ + " '" + path_ + "': " + call + ": " + reason);
}
