// A window needs a screen someone sees, unless the caller named a driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "media/display.h"
#include "media/error.h"
#include "media/life.h"
#include "no_leak_check.h"

namespace {

using test_support::NoLeakCheck;

// Sets (or, with nullopt, removes) environment variables; puts them back after.
class ScopedEnv {
 public:
  // The old value is recorded before each change, so every call can be undone, even for a name set
  // twice.
  void set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  // Restores in reverse order so a name set more than once ends at its value from before the first
  // set.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

// Each case runs a full init, set_mode, quit cycle with its own environment, so no state carries
// between cases.
TEST(NoDisplayTest, HeadlessFallbackIsRefusedButANamedDriverWorks) {
  const struct {
    std::optional<std::string> driver;
    bool refused;
  } cases[] = {{std::nullopt, true}, {"", true}, {"dummy", false}, {"offscreen", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver ? "SDL_VIDEODRIVER=" + *c.driver : "SDL_VIDEODRIVER unset");
    ScopedEnv env;
    env.set("SDL_VIDEODRIVER", c.driver);
    // Removing both DISPLAY and WAYLAND_DISPLAY leaves no X or Wayland screen to fall back on.
    env.set("DISPLAY", std::nullopt);  // no screen anywhere
    env.set("WAYLAND_DISPLAY", std::nullopt);
    NoLeakCheck no_leak_check;
    media::init();
    try {
      media::display::set_mode(64, 48, 0);
      EXPECT_FALSE(c.refused) << "a window opened";
    } catch (const media::MediaError& e) {
      EXPECT_TRUE(c.refused) << e.what();
      // A refusal must begin with "No display available: " followed by a reason.
      EXPECT_EQ(std::string(e.what()).rfind("No display available: ", 0), 0u) << e.what();
    }
    // has_window must agree with whether set_mode succeeded.
    EXPECT_EQ(media::display::has_window(), !c.refused);
    media::quit();
  }
}
