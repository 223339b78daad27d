// The game on a real X server that goes away under it: Xlib ends the process,
// and the exit must not hang on a window that can no longer be closed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "replay_run_fixture.h"

using namespace replay_test;
namespace fs = std::filesystem;

namespace {

// A child process, killed if the test leaves it running.
class Child {
 public:
  // Runs `argv` with `env` added to the environment, output to `out` (if set).
  // Open descriptors without close-on-exec (a pipe's) are inherited.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!out.empty()) {
      if (!freopen(out.c_str(), "w", stdout) || !freopen((out.string() + ".err").c_str(), "w", stderr)) _exit(126);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // The wait status once the child has ended within `limit`; none if it has not.
  std::optional<int> wait_for(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return status;
      }
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool have_xvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

}  // namespace

TEST(ReplayDisplayLost, GameEndsWhenItsXServerGoesAway) {
  if (!have_xvfb()) GTEST_SKIP() << "no Xvfb";
  TempDir work;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The server picks a free display and writes its number to the pipe.
  Child server({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                "-noreset"},
               {}, work / "xvfb.txt");
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb gave no display";

  const fs::path out = work / "game.txt";
  Child game({(build_dir() / "wobblix_replay").string(),
              (test_data_dir() / "pose/videos/meca_g1_cyclist.avi").string(), "--loop", "--fixed-step", "50"},
             {"DISPLAY=:" + number, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, out);
  // Wait for the welcome screen, drawn on the server.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (read_text(out).find("Starting welcome screen") == std::string::npos) {
    ASSERT_FALSE(game.wait_for(std::chrono::milliseconds(100))) << read_text(out.string() + ".err");
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no welcome screen";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  kill(server.pid(), SIGTERM);
  ASSERT_TRUE(server.wait_for(std::chrono::seconds(10)));
  const std::optional<int> status = game.wait_for(std::chrono::seconds(20));
  ASSERT_TRUE(status) << "the game did not end after its display went away";
  EXPECT_TRUE(WIFEXITED(*status)) << "signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
  EXPECT_NE(WEXITSTATUS(*status), 0);
}
