#include "trace/traced_error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define WOBBLIX_HAVE_BACKTRACE 1
#endif

namespace trace {

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                  &std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

namespace {

// The function part of a demangled name: "ns::Foo::Foo(int)" -> "ns::Foo::Foo".
std::string function_of(const std::string& name) { return name.substr(0, name.find('(')); }

// An error's constructor: "ns::FooError::FooError" (a constructor is named after its class).
bool is_error_constructor(const std::string& function) {
  const auto last = function.rfind("::");
  if (last == std::string::npos) return false;
  const auto before = function.rfind("::", last - 1);
  const std::string cls = function.substr(before == std::string::npos ? 0 : before + 2,
                                          last - (before == std::string::npos ? 0 : before + 2));
  return cls.ends_with("Error") && cls == function.substr(last + 2);
}

struct Frame {
  std::string text;
  std::string function;  // empty when the symbol is not known
};

// Spelled as in the source, not as the library's template arguments.
std::string shorter(std::string name) {
  static const std::string long_string =
      "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
  for (auto at = name.find(long_string); at != std::string::npos; at = name.find(long_string, at))
    name.replace(at, long_string.size(), "std::string");
  return name;
}

// "module(mangled+0x1f) [0x...]" -> "module: Function(args) +0x1f [0x...]". A frame
// without a symbol (a static function, or a program linked without -rdynamic) keeps
// its module offset, which addr2line turns into a source line.
Frame readable_frame(const std::string& raw) {
  const auto open = raw.find('(');
  const auto plus = raw.find('+', open == std::string::npos ? 0 : open);
  const auto close = raw.find(')', plus == std::string::npos ? 0 : plus);
  if (open == std::string::npos || plus == std::string::npos || close == std::string::npos || plus == open + 1)
    return {raw, ""};
  const std::string name = shorter(demangle(raw.substr(open + 1, plus - open - 1).c_str()));
  return {raw.substr(0, open) + ": " + name + " " + raw.substr(plus, close - plus) + raw.substr(close + 1),
          function_of(name)};
}

// Not inlined, so its own frame is always the first one.
__attribute__((noinline)) std::vector<std::string> capture_stack() {
  std::vector<std::string> frames;
#ifdef WOBBLIX_HAVE_BACKTRACE
  void* addresses[64];
  const int count = backtrace(addresses, 64);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(addresses, count), &std::free);
  if (!symbols) return frames;
  // Frame 0 is capture_stack itself; the error constructors above the throw are
  // noise, so the trace starts at the call that threw.
  bool in_constructors = true;
  for (int i = 1; i < count; ++i) {
    Frame frame = readable_frame(symbols.get()[i]);
    if (in_constructors && is_error_constructor(frame.function)) continue;
    in_constructors = false;
    frames.push_back(std::move(frame.text));
  }
#endif
  return frames;
}

}  // namespace

TracedError::TracedError(const std::string& message, std::exception_ptr cause)
    : std::runtime_error(message), stack_(capture_stack()), cause_(std::move(cause)) {}

TracedError::TracedError(const std::string& message, const TracedError& original)
    : std::runtime_error(message), stack_(original.stack_), cause_(original.cause_) {}

}  // namespace trace
