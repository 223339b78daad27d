#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace pose_probe {

// A small streaming JSON writer: objects, arrays, strings and numbers, indented.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(const std::string& name);
  JsonWriter& value(const std::string& text);
  JsonWriter& value(const char* text) { return value(std::string(text)); }
  JsonWriter& value(double number);
  JsonWriter& value(long long number);
  JsonWriter& value(int number) { return value(static_cast<long long>(number)); }

 private:
  void before_value();
  void newline();
  void write_string(const std::string& text);
  JsonWriter& close(char bracket);

  std::ostream& out_;
  // Per open container: whether it holds an element yet.
  std::vector<bool> has_items_;
  bool after_key_ = false;
};

}  // namespace pose_probe
