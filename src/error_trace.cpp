#include "error_trace.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define WOBBLIX_HAVE_BACKTRACE 1
#endif

namespace {

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                  &std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// "module(mangled+0x1f) [0x...]" -> "module: Function(args)+0x1f [0x...]".
std::string readable_frame(const std::string& frame) {
  const auto open = frame.find('(');
  const auto plus = frame.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return frame;
  const std::string mangled = frame.substr(open + 1, plus - open - 1);
  return frame.substr(0, open) + ": " + demangle(mangled.c_str()) + frame.substr(plus);
}

// Not inlined, so the frames to skip are always this one and the constructor.
__attribute__((noinline)) std::vector<std::string> capture_stack() {
  std::vector<std::string> frames;
#ifdef WOBBLIX_HAVE_BACKTRACE
  void* addresses[64];
  const int count = backtrace(addresses, 64);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(addresses, count), &std::free);
  if (!symbols) return frames;
  // Frame 0 is capture_stack itself, frame 1 the TracedError constructor.
  for (int i = 2; i < count; ++i) frames.push_back(readable_frame(symbols.get()[i]));
#endif
  return frames;
}

}  // namespace

TracedError::TracedError(const std::string& message, std::exception_ptr cause)
    : std::runtime_error(message), stack_(capture_stack()), cause_(std::move(cause)) {}

std::string error_kind(const std::exception& error) {
  std::string name = demangle(typeid(error).name());
  const auto cut = name.rfind("::");
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

void print_trace(std::ostream& out, const std::exception& error) {
  const auto* traced = dynamic_cast<const TracedError*>(&error);
  if (traced && traced->cause()) {
    print_trace(out, traced->cause());
    out << "\nThe error above caused the following one:\n\n";
  }
  if (traced && !traced->stack().empty()) {
    out << "Trace (innermost call first):\n";
    for (const auto& frame : traced->stack()) out << "  " << frame << "\n";
  }
  const std::string text = error.what();
  out << error_kind(error) << (text.empty() ? "" : ": " + text) << std::endl;
}

void print_trace(std::ostream& out, std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    print_trace(out, e);
  } catch (...) {
    out << "unknown error (not a standard exception)" << std::endl;
  }
}
