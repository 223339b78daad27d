#pragma once
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace trace {

// Base of the game's own errors: remembers the chain of calls where it was thrown
// and, optionally, the error that caused it.
class TracedError : public std::runtime_error {
 public:
  explicit TracedError(const std::string& message, std::exception_ptr cause = nullptr);
  // The same failure told with more context: keeps the calls where `original` was thrown.
  TracedError(const std::string& message, const TracedError& original);

  // Calls that led here, innermost first.
  const std::vector<std::string>& stack() const { return stack_; }
  std::exception_ptr cause() const { return cause_; }

 private:
  std::vector<std::string> stack_;
  std::exception_ptr cause_;
};

// A C++ symbol as written in the source; the name itself when it is not mangled.
std::string demangle(const char* name);

}  // namespace trace
