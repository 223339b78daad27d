#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "output_file.h"

// One line of the replay log.
struct PassRecord {
  long long pass = 0;
  std::uint32_t tick = 0;
  const char* state = "WELCOME";
  bool frame = false;  // whether the camera delivered a picture in this pass
  bool pose_found = false;
  int score = 0;
  int sprites = 0;
  std::map<std::string, int> kinds;  // class name -> count in the play group
  double cpu_ms = 0.0;
  long rss_kb = 0;
};

// Writes one JSON object per pass to a file, flushed each line so a run that
// dies still leaves its passes behind.
class PassLog {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit PassLog(const std::string& path);
  // Both throw std::runtime_error when the line or the close does not land.
  void write(const PassRecord& record);
  void close();

 private:
  OutputFile out_;
};
