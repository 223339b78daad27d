#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// A file the harness writes its results to. Every write is flushed and every
// failure, the close's included, throws std::runtime_error naming the file,
// the failing call and the system's reason: a result that did not land must
// not pass for one that did.
class OutputFile {
 public:
  // Opens and truncates `path`; `role` ("log file", "screenshot") starts each
  // message.
  OutputFile(std::string role, std::string path);
  ~OutputFile();  // closes without a word if close() was not called
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // Some file systems report a lost write only here.
  void close();

 private:
  [[noreturn]] void fail(const char* call, int err) const;

  std::string role_;
  std::string path_;
  std::FILE* file_ = nullptr;
};
