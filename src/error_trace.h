#pragma once
#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Base of the game's own errors: remembers the chain of calls where it was made
// and, optionally, the error that caused it.
class TracedError : public std::runtime_error {
 public:
  explicit TracedError(const std::string& message, std::exception_ptr cause = nullptr);

  // Calls that led here, innermost first.
  const std::vector<std::string>& stack() const { return stack_; }
  std::exception_ptr cause() const { return cause_; }

 private:
  std::vector<std::string> stack_;
  std::exception_ptr cause_;
};

// The error's dynamic type name, without namespaces ("CameraAccessError").
std::string error_kind(const std::exception& error);

// Writes the error's trace: its cause's trace first, then the chain of calls
// (when the error recorded one), then a line with its kind and text.
void print_trace(std::ostream& out, const std::exception& error);
// The same for whatever is in flight; for a non-standard exception a short note.
void print_trace(std::ostream& out, std::exception_ptr error);
