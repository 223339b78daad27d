/*
 * Parses pose_probe's command line into ProbeArgs. Options may appear in any order among the
 * positionals, --mode is required, and exactly two positionals must name the input and the output.
 * Every problem throws std::invalid_argument with a message that main prints above the usage text.
 */
#include "probe_args.h"

#include <cmath>
#include <stdexcept>

namespace pose_probe {

ProbeArgs parse_args(const std::vector<std::string>& args) {
  ProbeArgs out;
  bool mode_seen = false;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as this option's value and moves i past it, so a value that starts
    // with a dash is still accepted as the value.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--mode") {
      const std::string& m = value();
      if (m == "image") {
        out.mode = Mode::Image;
      } else if (m == "video") {
        out.mode = Mode::Video;
      } else {
        throw std::invalid_argument("--mode must be image or video, not " + m);
      }
      mode_seen = true;
    } else if (a == "--fps") {
      const std::string& v = value();
      std::size_t used = 0;
      double fps = 0;
      try {
        // used counts the characters stod consumed, so anything short of the whole string, like
        // 30fps, is refused, as are out-of-range values, inf, nan, zero and negatives.
        fps = std::stod(v, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != v.size() || !std::isfinite(fps) || fps <= 0) throw std::invalid_argument("--fps must be a positive number, not " + v);
      out.fps = fps;
    } else if (a == "--model") {
      out.model = value();
    } else if (a.size() > 1 && a[0] == '-') {
      throw std::invalid_argument("unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (!mode_seen) throw std::invalid_argument("--mode is required");
  if (positional.size() != 2) throw std::invalid_argument("expected INPUT and OUTPUT.json");
  out.input = positional[0];
  out.output = positional[1];
  return out;
}

}  // namespace pose_probe
