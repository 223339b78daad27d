/*
 * Helpers for end-to-end replay tests. They start the built wobblix_replay program through the
 * shell, send its output to files inside a per-test temporary folder, and read what it wrote back
 * into structures. run_replay needs its TempDir alive for the whole call, because the stdout and
 * stderr files live there. read_log turns the harness's pass log, one JSON object per line, into
 * PassLine records. write_walking_man builds a folder of PNG frames from a test picture, and all
 * paths come from the compile-time build and test-data folder macros.
 */
#include "replay_run_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

namespace replay_test {

TempDir::TempDir() {
  // The counter is shared by every TempDir in the process, so no two folders from one process
  // collide, and the pid keeps parallel processes apart. For example, pid 4321 gives
  // wobblix_replay_4321_0, then wobblix_replay_4321_1.
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("wobblix_replay_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  // Clears whatever an earlier process with the same pid left behind, so each test starts with an
  // empty folder.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload stops a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path build_dir() { return WOBBLIX_BUILD_DIR; }
fs::path test_data_dir() { return WOBBLIX_TEST_DATA_DIR; }

// Only checks that the bundle file exists. Tests that need the real tracker skip when this is
// false.
bool have_model() { return fs::exists(build_dir() / "assets" / "pose_landmarker_lite.task"); }

namespace {

// A missing or unreadable file gives an empty string rather than an error.
std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A last line without a newline is still kept, and a trailing newline adds no empty entry.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

RunResult run_replay(const std::string& args, const TempDir& work) {
  const fs::path out = work / "stdout.txt";
  const fs::path err = work / "stderr.txt";
  // The dummy SDL drivers let the program run with no display or sound device. The binary path and
  // the redirect paths are single-quoted, but args goes in raw, so the caller must quote it.
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                              (build_dir() / "wobblix_replay").string() + "' " + args + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  // std::system returns -1 when it cannot start a shell; otherwise it returns a wait status,
  // decoded below.
  const int raw = std::system(command.c_str());
  RunResult r;
  // status stays -1 when the shell could not run or did not exit normally.
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  // The files are read only after the program has ended, so they hold all of its output.
  r.out = split_lines(read_text(out));
  r.err = read_text(err);
  return r;
}

std::vector<PassLine> read_log(const fs::path& path) {
  std::vector<PassLine> passes;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // Each line is a separate JSON document parsed from memory. A key missing from a line reads as
    // an empty node, which gives zero or an empty string.
    cv::FileStorage fs(line, cv::FileStorage::READ | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_JSON);
    PassLine p;
    // Numbers are read through double and then truncated, so counters past the int range stay
    // exact up to 2^53.
    p.pass = static_cast<long long>(static_cast<double>(fs["pass"]));
    p.tick = static_cast<long long>(static_cast<double>(fs["tick"]));
    p.state = static_cast<std::string>(fs["state"]);
    // The reader turns JSON true/false into 1/0.
    p.frame = static_cast<int>(fs["frame"]) != 0;
    p.pose_found = static_cast<int>(fs["pose_found"]) != 0;
    p.score = static_cast<int>(fs["score"]);
    p.sprites = static_cast<int>(fs["sprites"]);
    const cv::FileNode kinds = fs["kinds"];
    // Each member of the kinds object becomes a name-to-count entry.
    for (auto it = kinds.begin(); it != kinds.end(); ++it) p.kinds[(*it).name()] = static_cast<int>(*it);
    p.cpu_ms = static_cast<double>(fs["cpu_ms"]);
    p.rss_kb = static_cast<long>(static_cast<double>(fs["rss_kb"]));
    passes.push_back(p);
  }
  return passes;
}

fs::path copy_assets(const fs::path& base) {
  const fs::path assets = base / "assets";
  fs::create_directories(base);
  fs::copy(build_dir() / "assets", assets, fs::copy_options::recursive);
  return assets;
}

fs::path write_walking_man(const fs::path& dir) {
  const cv::Mat photo = cv::imread((test_data_dir() / "pose/images/opencv_basketball1.png").string(),
                                   cv::IMREAD_COLOR);
  if (photo.empty()) throw std::runtime_error("cannot read the basketball picture");
  // The man with the ball only; the second player would compete for the tracker.
  cv::Mat man;
  // The crop covers columns 0..229 and rows 40..479 of the photo. convertTo then maps every
  // channel value v to v * 175/255 + 40.
  photo(cv::Rect(0, 40, 230, 440)).convertTo(man, -1, 175.0 / 255.0, 40);  // grey 40..215
  // Both axes are scaled by 340 / 440, so the cut-out becomes 340 rows tall and about 178 columns
  // wide, keeping its proportions.
  cv::resize(man, man, cv::Size(), 340.0 / man.rows, 340.0 / man.rows, cv::INTER_AREA);

  fs::create_directories(dir);
  constexpr int kStep = 12;  // 24 logical pixels a frame once scaled to 1280 wide
  std::vector<int> xs;
  // Start positions step right while the figure still fits the 640-wide frame. With a width near
  // 178, that gives 0, 12, ..., 456, which is 39 positions.
  for (int x = 0; x + man.cols <= 640; x += kStep) xs.push_back(x);
  // The walk back goes from xs[size-2] down to xs[1], so neither turning point repeats. With 39
  // positions forward this adds 37 more frames.
  for (int i = static_cast<int>(xs.size()) - 2; i > 0; --i) xs.push_back(xs[i]);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    cv::Mat frame(360, 640, CV_8UC3, cv::Scalar(128, 128, 128));
    // The figure stands on the bottom edge: 360 - 340 leaves 20 grey rows above his head.
    man.copyTo(frame(cv::Rect(xs[i], 360 - man.rows, man.cols, man.rows)));
    char name[32];
    // Three-digit zero padding keeps the frames in order when sorted by name.
    std::snprintf(name, sizeof name, "frame_%03zu.png", i);
    cv::imwrite((dir / name).string(), frame, {cv::IMWRITE_PNG_COMPRESSION, 1});
  }
  return dir;
}

int count_lines(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  // Counts exact whole-line matches; each comparison adds 1 or 0.
  for (const auto& l : lines) n += l == line;
  return n;
}

}  // namespace replay_test
