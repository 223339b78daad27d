/*
 * Turns the command line into ReplayOptions in one pass over the arguments, checking each value as
 * it comes and throwing UsageError with the reason. An empty reason stands for a help request.
 * Options may come before or after the single input. The check against --frames runs only once
 * every argument has been read.
 */
#include "replay_options.h"

#include <opencv2/imgcodecs.hpp>

#include <charconv>
#include <filesystem>
#include <vector>

const char* const REPLAY_USAGE =
    "usage: wobblix_replay INPUT [--frames N] [--escape-after K] [--fixed-step MS] [--seed S]\n"
    "                      [--screenshot K:FILE.png]... [--log FILE.jsonl] [--loop]\n"
    "                      [--assets-from DIR] [--desktop WxH]\n"
    "INPUT is a video file or a folder of pictures (taken in name order).\n"
    "A pass may have several screenshots; with --frames N, K is at most N.\n"
    "--escape-after K presses Escape after pass K, so the game ends itself in the next.\n"
    "Exit status: 0 when the run ended normally with every screenshot and log line\n"
    "written, 1 when not, 2 for a bad command line or input or a log file it\n"
    "cannot open.\n";

namespace {

// Accepts only the whole text as a number of type T: "12" gives 12, while "12x", " 12", an empty
// text or a value out of T's range throw; unsigned types also refuse a minus sign.
template <class T>
T number(const std::string& option, const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) throw UsageError(option + ": not a number: '" + text + "'");
  return value;
}

// The screenshot's format comes from its name; a wrong one is said now, not
// after the run up to its pass.
void check_picture_name(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty() || extension == ".") {
    throw UsageError("--screenshot: '" + path + "' names no picture format (such as .png)");
  }
  // Asks OpenCV whether a writer exists for this extension, so an unsupported one fails before the
  // run starts.
  if (!cv::haveImageWriter(path)) {
    throw UsageError("--screenshot: '" + path + "': cannot write " + extension + " pictures");
  }
}

std::pair<int, int> size_of(const std::string& option, const std::string& text) {
  // Splits at the first 'x': "1920x1080" gives 1920 and 1080, while "x1080" fails as an empty
  // number.
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError(option + ": expected WxH, got '" + text + "'");
  const int w = number<int>(option, text.substr(0, x));
  const int h = number<int>(option, text.substr(x + 1));
  if (w < 0 || h < 0) throw UsageError(option + ": sizes cannot be negative");
  return {w, h};
}

}  // namespace

ReplayOptions parse_replay_options(int argc, const char* const* argv) {
  ReplayOptions o;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument whatever it is, so "--log --loop" makes "--loop" the log path;
    // moving i past it keeps it from being read as an option.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--frames") {
      o.frames = number<long long>(a, value());
      if (*o.frames < 1) throw UsageError("--frames must be at least 1");
    } else if (a == "--escape-after") {
      o.escape_after = number<long long>(a, value());
      if (*o.escape_after < 1) throw UsageError("--escape-after: passes count from 1");
    } else if (a == "--fixed-step") {
      o.fixed_step_ms = number<std::uint32_t>(a, value());
    } else if (a == "--seed") {
      o.seed = number<std::uint64_t>(a, value());
    } else if (a == "--screenshot") {
      const std::string& v = value();
      // Only the first colon splits, so "3:a:b.png" asks for "a:b.png" at pass 3; "3:" and a value
      // with no colon are refused.
      const auto colon = v.find(':');
      if (colon == std::string::npos || colon + 1 == v.size()) {
        throw UsageError("--screenshot: expected K:FILE.png, got '" + v + "'");
      }
      const long long pass = number<long long>(a, v.substr(0, colon));
      if (pass < 1) throw UsageError("--screenshot: passes count from 1");
      check_picture_name(v.substr(colon + 1));
      o.screenshots[pass].push_back(v.substr(colon + 1));
    } else if (a == "--log") {
      o.log_path = value();
    } else if (a == "--loop") {
      o.loop = true;
    } else if (a == "--assets-from") {
      o.asset_base = value();
    } else if (a == "--desktop") {
      o.desktop = size_of(a, value());
    } else if (a == "-h" || a == "--help") {
      throw UsageError("");
    } else if (a.rfind("--", 0) == 0) {
      throw UsageError("unknown option " + a);
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      throw UsageError("more than one input: '" + o.input + "' and '" + a + "'");
    }
  }
  if (o.input.empty()) throw UsageError("no input given");
  // The map is ordered by pass, so its last key is the latest pass asked for: --frames 100 with
  // --screenshot 150:a.png fails here.
  if (o.frames && !o.screenshots.empty() && o.screenshots.rbegin()->first > *o.frames) {
    // The run would end before that pass and the picture would never come.
    throw UsageError("--screenshot: pass " + std::to_string(o.screenshots.rbegin()->first) +
                     " comes after the last pass (--frames " + std::to_string(*o.frames) + ")");
  }
  return o;
}
