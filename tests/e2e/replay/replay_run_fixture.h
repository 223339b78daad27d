#pragma once
// Runs the replay harness as a separate program and reads back what it left:
// its output, its status, the per-pass log and screenshots.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace replay_test {

struct PassLine {
  long long pass = 0;
  long long tick = 0;
  std::string state;
  bool frame = false;
  bool pose_found = false;
  int score = 0;
  int sprites = 0;
  std::map<std::string, int> kinds;
  double cpu_ms = 0;
  long rss_kb = 0;
};

struct RunResult {
  int status = -1;  // exit status; -1 when the program died of a signal
  std::vector<std::string> out;  // standard output, by lines
  std::string err;
};

// A fresh folder for one test, removed when it goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path build_dir();
std::filesystem::path test_data_dir();
// Whether the build has the pose model bundle (the real tracker needs it).
bool have_model();

// Runs wobblix_replay with `args` (already quoted where needed) under the dummy
// drivers; its output goes to files in `work`.
RunResult run_replay(const std::string& args, const TempDir& work);
std::vector<PassLine> read_log(const std::filesystem::path& path);

// A copy of the build's assets folder at `base`/assets, for breaking one file.
std::filesystem::path copy_assets(const std::filesystem::path& base);

// A camera clip in a folder of pictures: the standing man of the basketball
// picture, cut out and walked left and right across a 640 x 360 frame, so his
// hands sweep the spawn area. Returns the folder.
std::filesystem::path write_walking_man(const std::filesystem::path& dir);

int count_lines(const std::vector<std::string>& lines, const std::string& line);

// Pixels of `bgr` inside `area` for which `pred(b, g, r)` holds.
template <class Pred>
int count_pixels(const cv::Mat& bgr, cv::Rect area, Pred pred) {
  area &= cv::Rect(0, 0, bgr.cols, bgr.rows);
  int n = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const auto* row = bgr.ptr<cv::Vec3b>(y);
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (pred(row[x][0], row[x][1], row[x][2])) ++n;
    }
  }
  return n;
}

}  // namespace replay_test
