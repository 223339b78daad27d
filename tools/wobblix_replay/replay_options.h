#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A command line the harness cannot run with; its text is the reason.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one replay run does, from the command line.
struct ReplayOptions {
  std::string input;                     // a video file or a folder of pictures
  std::optional<long long> frames;       // end after this many passes
  std::optional<long long> escape_after;  // press Escape after this pass
  std::optional<std::uint32_t> fixed_step_ms;  // each pass advances the clock by this
  std::optional<std::uint64_t> seed;     // seeds the shared random generator
  std::map<long long, std::vector<std::string>> screenshots;  // pass -> PNG paths
  std::string log_path;                  // JSON lines, one per pass; empty: none
  bool loop = false;                     // replay the input forever
  std::string asset_base;                // folder holding `assets`; empty: beside the program
  std::optional<std::pair<int, int>> desktop;  // the first display's size, instead of asking
};

// Throws UsageError for unknown options, missing values, malformed numbers and
// screenshots after the last pass; one with an empty text for -h/--help.
ReplayOptions parse_replay_options(int argc, const char* const* argv);

extern const char* const REPLAY_USAGE;
