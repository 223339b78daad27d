/*
 * Prints exception chains. error_kind strips the namespaces from the demangled dynamic type name.
 * print_trace handles a TracedError's cause first, so the oldest error prints at the top, and then
 * writes the call stack and a kind line.
 */
#include "error_trace.h"

#include <typeinfo>

std::string error_kind(const std::exception& error) {
  std::string name = trace::demangle(typeid(error).name());
  const auto cut = name.rfind("::");
  // "app::io::ReadError" gives "ReadError"; a name without "::" is kept whole.
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

void print_trace(std::ostream& out, const std::exception& error) {
  const auto* traced = dynamic_cast<const TracedError*>(&error);
  if (traced && traced->cause()) {
    // The cause prints first, so in a chain of three errors the root one heads the output.
    print_trace(out, traced->cause());
    out << "\nThe error above caused the following one:\n\n";
  }
  if (traced && !traced->stack().empty()) {
    out << "Trace (innermost call first):\n";
    for (const auto& frame : traced->stack()) out << "  " << frame << "\n";
  }
  const std::string text = error.what();
  // An empty what() prints only the kind, with no colon.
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
