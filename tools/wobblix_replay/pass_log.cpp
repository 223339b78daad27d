/*
 * Turns each PassRecord into one JSON object on its own line and hands it to OutputFile, which
 * flushes it at once and throws when it does not land.
 */
#include "pass_log.h"

#include <cstdio>
#include <sstream>

PassLog::PassLog(const std::string& path) : out_("log file", path) {}

void PassLog::write(const PassRecord& r) {
  char cpu[32];
  // Formatted apart from the stream so cpu_ms always shows three decimals, e.g. 1.23456 becomes
  // 1.235.
  std::snprintf(cpu, sizeof cpu, "%.3f", r.cpu_ms);
  std::ostringstream line;
  line << "{\"pass\": " << r.pass << ", \"tick\": " << r.tick << ", \"state\": \"" << r.state
       << "\", \"frame\": " << (r.frame ? "true" : "false")
       << ", \"pose_found\": " << (r.pose_found ? "true" : "false") << ", \"score\": " << r.score
       << ", \"sprites\": " << r.sprites << ", \"kinds\": {";
  bool first = true;
  for (const auto& [name, count] : r.kinds) {
    // Class names need no escaping.
    line << (first ? "" : ", ") << '"' << name << "\": " << count;
    first = false;
  }
  line << "}, \"cpu_ms\": " << cpu << ", \"rss_kb\": " << r.rss_kb << "}\n";
  out_.write(line.str());
}

void PassLog::close() { out_.close(); }
