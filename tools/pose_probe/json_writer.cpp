/*
 * Writes JSON as the calls arrive, without holding a tree in memory. has_items_ is a stack with
 * one flag per open container. before_value reads its top flag to decide on the comma and newline
 * between elements, and the stack's depth sets the indent at one space per level. key sets
 * after_key_, so the value that follows stays on the same line with no comma. Callers must balance
 * each begin call with its matching end call.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>

namespace pose_probe {

void JsonWriter::newline() {
  out_ << '\n';
  for (std::size_t i = 0; i < has_items_.size(); ++i) out_ << ' ';
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_items_.empty()) {
    // A comma goes only before the second and later elements; the flag turns true on the first
    // element.
    if (has_items_.back()) out_ << ',';
    has_items_.back() = true;
    newline();
  }
}

JsonWriter& JsonWriter::begin_object() {
  before_value();
  out_ << '{';
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  const bool had = has_items_.back();
  has_items_.pop_back();
  // An empty container closes on the same line as {} or []. Otherwise the bracket goes on its own
  // line at the parent's indent, because the level was already popped.
  if (had) newline();
  out_ << bracket;
  return *this;
}

JsonWriter& JsonWriter::end_object() { return close('}'); }

JsonWriter& JsonWriter::begin_array() {
  before_value();
  out_ << '[';
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::end_array() { return close(']'); }

JsonWriter& JsonWriter::key(const std::string& name) {
  before_value();
  write_string(name);
  out_ << ": ";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(const std::string& text) {
  before_value();
  write_string(text);
  return *this;
}

void JsonWriter::write_string(const std::string& text) {
  out_ << '"';
  for (const char c : text) {
    switch (c) {
      case '"': out_ << "\\\""; break;
      case '\\': out_ << "\\\\"; break;
      case '\n': out_ << "\\n"; break;
      case '\t': out_ << "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out_ << buf;
        } else {
          out_ << c;
        }
    }
  }
  out_ << '"';
}

JsonWriter& JsonWriter::value(double number) {
  before_value();
  // JSON has no NaN or infinity.
  if (!std::isfinite(number)) {
    out_ << "null";
    return *this;
  }
  char buf[32];
  // Nine significant digits are enough to round-trip a float, so 0.1f prints as 0.100000001.
  std::snprintf(buf, sizeof buf, "%.9g", number);
  out_ << buf;
  return *this;
}

JsonWriter& JsonWriter::value(long long number) {
  before_value();
  out_ << number;
  return *this;
}

}  // namespace pose_probe
