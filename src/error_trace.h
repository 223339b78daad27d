#pragma once
#include <exception>
#include <ostream>
#include <string>

#include "trace/traced_error.h"

using trace::TracedError;

// The error's dynamic type name, without namespaces ("CameraAccessError").
std::string error_kind(const std::exception& error);

// Writes the error's trace: its cause's trace first, then the chain of calls
// (when the error recorded one), then a line with its kind and text.
void print_trace(std::ostream& out, const std::exception& error);
// The same for whatever is in flight; for a non-standard exception a short note.
void print_trace(std::ostream& out, std::exception_ptr error);
