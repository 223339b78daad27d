#pragma once
#include <optional>
#include <string>
#include <vector>

namespace pose_probe {

enum class Mode { Image, Video };

struct ProbeArgs {
  Mode mode = Mode::Image;
  std::optional<double> fps;
  std::string model;  // empty: the bundle in the assets folder beside the program
  std::string input;
  std::string output;
};

inline constexpr const char* kUsage = "usage: pose_probe --mode image|video [--fps N] [--model FILE.task] INPUT OUTPUT.json";

// Throws std::invalid_argument with a one-line reason on a bad command line.
ProbeArgs parse_args(const std::vector<std::string>& args);

}  // namespace pose_probe
