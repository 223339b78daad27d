/*
 * Tests the display layer's scaled full-screen window: a 1280x720 logical surface is painted with
 * a known picture, flipped, and must appear letterboxed at the desktop's size. The test reads the
 * result through the layer's own read_pixels. Where the Xlib headers exist, a second test reads
 * the real X server's root window through libX11, loaded at run time. paint_known_picture and
 * expect_known_picture share one layout: red left half, blue right half and a green centre square.
 * The checker maps three logical points through the same scale and offset a letterboxed output
 * uses. MediaTest cases get the layer from the fixture; RealWindowTest calls init and quit itself.
 */
#include "media/display.h"

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "media_fixture.h"
#include "no_leak_check.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Only the headers are needed for this flag; the library itself is opened with dlopen inside
// XScreenshot.
#define WOBBLIX_HAVE_XLIB 1
#endif

using media::Color;
namespace display = media::display;

namespace {

// Both window tests open with these flags, so the in-process read and the X screenshot check the
// same presentation.
constexpr unsigned GAME_FLAGS = display::FULLSCREEN | display::SCALED | display::DOUBLEBUF;
const Color RED{220, 30, 30, 255}, BLUE{30, 30, 220, 255}, GREEN{30, 220, 30, 255};

// Left half red, right half blue, a green square in the middle (logical pixels).
void paint_known_picture(media::Surface& screen) {
  // The right half uses w - w / 2 so an odd width still covers every column, e.g. w = 1281 gives
  // 640 red and 641 blue.
  const int w = screen.width(), h = screen.height();
  screen.fill(RED, {0, 0, w / 2, h});
  screen.fill(BLUE, {w / 2, 0, w - w / 2, h});
  // At 1280x720 the green square spans 540..739 by 260..459, around the logical centre (640, 360).
  screen.fill(GREEN, {w / 2 - 100, h / 2 - 100, 200, 200});
}

// The scaled picture's colours at three points of an output of size w x h,
// letterboxed to keep the 16:9 shape.
void expect_known_picture(const std::function<Color(int, int)>& at, int w, int h) {
  // Worked example: a 1920x1200 output gives scale = min(1.5, 1.667) = 1.5, ox = 0 and oy = (1200
  // - 1080) / 2 = 60, so logical (200, 360) maps to (300, 600).
  const double scale = std::min(w / 1280.0, h / 720.0);
  const int ox = static_cast<int>((w - 1280 * scale) / 2), oy = static_cast<int>((h - 720 * scale) / 2);
  auto map = [&](int lx, int ly) { return std::make_pair(ox + int(lx * scale), oy + int(ly * scale)); };
  // The sample points sit well inside their colour areas: (200, 360) in red, (1080, 360) in blue,
  // (640, 360) at the green square's centre. A tolerance of 2 per channel allows for filtering
  // when scaling.
  auto [lx, ly] = map(200, 360);
  auto [rx, ry] = map(1080, 360);
  auto [cx, cy] = map(640, 360);
  EXPECT_TRUE(ColorNear(at(lx, ly), RED, 2));
  EXPECT_TRUE(ColorNear(at(rx, ry), BLUE, 2));
  EXPECT_TRUE(ColorNear(at(cx, cy), GREEN, 2));
}

}  // namespace

TEST_F(MediaTest, ScaledWindowPresentsTheLogicalSurface) {
  // The first desktop size is taken as the display's own size throughout, before and after a
  // window exists.
  const auto sizes = display::desktop_sizes();
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(display::current_mode_size(), sizes[0]);
  EXPECT_FALSE(display::has_window());
  // flip needs an open window, so before set_mode it throws MediaError.
  EXPECT_THROW(display::flip(), media::MediaError);

  media::Surface& screen = display::set_mode(1280, 720, GAME_FLAGS, 1);
  display::set_caption("Wobblix test");
  EXPECT_EQ(screen.size(), std::make_pair(1280, 720));
  EXPECT_EQ(&display::get_surface(), &screen);
  // A fresh screen surface starts opaque black.
  EXPECT_EQ(screen.get_at(0, 0), Color(0, 0, 0, 255));
  // FULLSCREEN makes the window the desktop's size while the surface returned stays at the logical
  // 1280x720.
  EXPECT_EQ(display::window_size(), sizes[0]);
  paint_known_picture(screen);
  display::flip();
  // read_pixels gives the output at window size, not the logical surface, so the colours are
  // checked through the letterbox mapping.
  media::Surface shot = display::read_pixels();
  EXPECT_EQ(shot.size(), sizes[0]);
  expect_known_picture([&](int x, int y) { return shot.get_at(x, y); }, shot.width(), shot.height());
}

TEST_F(MediaTest, ZeroSizeMeansTheDisplaysOwn) {
  // A requested size of 0x0 means the desktop's own size.
  media::Surface& screen = display::set_mode(0, 0, display::FULLSCREEN);
  EXPECT_EQ(screen.size(), display::desktop_sizes()[0]);
  display::flip();
  // Reopening replaces the window and its surface.
  EXPECT_EQ(display::set_mode(320, 200, display::SCALED).size(), std::make_pair(320, 200));
}

#ifdef WOBBLIX_HAVE_XLIB
namespace {

using test_support::NoLeakCheck;

// The X screen's pixels, read through libX11 loaded at run time (the tests do
// not link against X).
class XScreenshot {
 public:
  // Resolves every needed libX11 entry point, opens the default display and grabs the whole root
  // window of screen 0 as a ZPixmap image. It returns false at the first missing symbol or failed
  // call, leaving whatever it already set for the destructor to release.
  bool take() {
    lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib_) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib_, "XOpenDisplay"));
    auto root = reinterpret_cast<Window (*)(Display*)>(dlsym(lib_, "XDefaultRootWindow"));
    auto width = reinterpret_cast<int (*)(Display*, int)>(dlsym(lib_, "XDisplayWidth"));
    auto height = reinterpret_cast<int (*)(Display*, int)>(dlsym(lib_, "XDisplayHeight"));
    auto get = reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned,
                                            unsigned long, int)>(dlsym(lib_, "XGetImage"));
    close_ = reinterpret_cast<int (*)(Display*)>(dlsym(lib_, "XCloseDisplay"));
    if (!open || !root || !width || !height || !get || !close_) return false;
    display_ = open(nullptr);
    if (!display_) return false;
    w_ = width(display_, 0);
    h_ = height(display_, 0);
    image_ = get(display_, root(display_), 0, 0, w_, h_, AllPlanes, ZPixmap);
    return image_ != nullptr;
  }
  // XDestroyImage and XGetPixel are Xutil.h macros that call through the image's own function
  // table, so they work without linking against libX11.
  ~XScreenshot() {
    if (image_) XDestroyImage(image_);
    if (display_) close_(display_);
    // libX11 stays loaded: it keeps a few allocations for the process.
  }
  int width() const { return w_; }
  int height() const { return h_; }
  Color at(int x, int y) const {
    const unsigned long p = XGetPixel(image_, x, y);
    // Reads red from bits 16..23, green from 8..15 and blue from 0..7 of the pixel value; alpha is
    // always reported as 255.
    return {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255};
  }

 private:
  void* lib_ = nullptr;
  Display* display_ = nullptr;
  XImage* image_ = nullptr;
  // Kept as a member because the destructor must close the display through the dynamically loaded
  // function.
  int (*close_)(Display*) = nullptr;
  int w_ = 0, h_ = 0;
};

}  // namespace

// Runs under the X server that the test command starts; skipped without one.
TEST(RealWindowTest, FullScreenScaledWindowShowsTheLogicalSurface) {
  const char* x_display = std::getenv("DISPLAY");
  // An unset or empty DISPLAY skips the test rather than failing it.
  if (!x_display || !*x_display) GTEST_SKIP() << "no X display";
  // Forces the X11 driver so the window lands on the server the screenshot reads.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  NoLeakCheck no_leak_check;
  try {
    media::init();
  } catch (const media::MediaError& e) {
    GTEST_SKIP() << "X display not reachable: " << e.what();
  }
  media::Surface& screen = display::set_mode(1280, 720, GAME_FLAGS, 1);
  paint_known_picture(screen);
  // Give the server time to map the window; each present repaints it.
  for (int i = 0; i < 30; ++i) {
    // Events are pumped on each frame; 30 rounds of 10 ms give the window about 300 ms to appear.
    media::event::get();
    display::flip();
    media::time::wait(10);
  }
  XScreenshot shot;
  ASSERT_TRUE(shot.take());
  // The screenshot covers the whole X screen, which must equal the desktop size the layer reports.
  EXPECT_EQ(std::make_pair(shot.width(), shot.height()), display::desktop_sizes()[0]);
  expect_known_picture([&](int x, int y) { return shot.at(x, y); }, shot.width(), shot.height());
  // This test called init itself, so it must also call quit.
  media::quit();
}
#endif
