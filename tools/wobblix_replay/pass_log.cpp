#include "pass_log.h"

#include <cstdio>
#include <stdexcept>

PassLog::PassLog(const std::string& path) : out_(path, std::ios::out | std::ios::trunc) {
  if (!out_) throw std::runtime_error("cannot open log file '" + path + "'");
}

void PassLog::write(const PassRecord& r) {
  char cpu[32];
  std::snprintf(cpu, sizeof cpu, "%.3f", r.cpu_ms);
  out_ << "{\"pass\": " << r.pass << ", \"tick\": " << r.tick << ", \"state\": \"" << r.state
       << "\", \"frame\": " << (r.frame ? "true" : "false")
       << ", \"pose_found\": " << (r.pose_found ? "true" : "false") << ", \"score\": " << r.score
       << ", \"sprites\": " << r.sprites << ", \"kinds\": {";
  bool first = true;
  for (const auto& [name, count] : r.kinds) {
    // Class names need no escaping.
    out_ << (first ? "" : ", ") << '"' << name << "\": " << count;
    first = false;
  }
  out_ << "}, \"cpu_ms\": " << cpu << ", \"rss_kb\": " << r.rss_kb << "}\n";
  out_.flush();
}
