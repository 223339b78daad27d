#include "media/display.h"

#include <memory>
#include <string>

#include "internal.h"

namespace media::display {
namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Surface surface;  // the logical picture that flip() presents

  ~Window() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

// Never destroyed at exit: quit() closes the window, and an exit() from inside
// a library (Xlib's when the X server goes away) must not talk to a display
// that is gone, which would spin for ever.
std::unique_ptr<Window>& current = *new std::unique_ptr<Window>;
std::string caption = "Wobblix";

std::pair<int, int> desktop_size(int display) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
    detail::throw_sdl("SDL_GetDesktopDisplayMode(" + std::to_string(display) + ")");
  }
  return {mode.w, mode.h};
}

// With no screen reachable SDL quietly takes a driver that shows nothing, and
// a game would run where nobody sees it. A driver asked for by name (tests,
// replays) is the caller's choice and stays allowed.
void require_visible_driver() {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked && *asked) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  for (const char* headless : {"offscreen", "dummy", "evdev"}) {
    if (name == headless) {
      throw MediaError("No display available: SDL found no screen and fell back to its \"" + name +
                       "\" video driver (set SDL_VIDEODRIVER to choose a driver)");
    }
  }
}

}  // namespace

std::vector<std::pair<int, int>> desktop_sizes() {
  detail::require_init("display::desktop_sizes");
  const int count = SDL_GetNumVideoDisplays();
  if (count < 1) detail::throw_sdl("SDL_GetNumVideoDisplays");
  std::vector<std::pair<int, int>> sizes;
  for (int i = 0; i < count; ++i) sizes.push_back(desktop_size(i));
  return sizes;
}

std::pair<int, int> current_mode_size() {
  detail::require_init("display::current_mode_size");
  int index = 0;
  if (current) {
    index = SDL_GetWindowDisplayIndex(current->window);
    if (index < 0) index = 0;
  }
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(index, &mode) != 0) detail::throw_sdl("SDL_GetCurrentDisplayMode");
  return {mode.w, mode.h};
}

Surface& set_mode(int width, int height, unsigned flags, int vsync) {
  detail::require_init("display::set_mode");
  require_visible_driver();
  current.reset();
  const auto desktop = desktop_size(0);
  if (width <= 0 || height <= 0) {
    width = desktop.first;
    height = desktop.second;
  }
  // Under a bare X server no window manager resizes a full-screen window, so it
  // is made at the desktop size and the renderer's logical size does the scaling.
  const bool fullscreen = (flags & FULLSCREEN) != 0;
  int win_w = width, win_h = height;
  Uint32 win_flags = SDL_WINDOW_SHOWN;
  if (fullscreen) {
    win_w = desktop.first;
    win_h = desktop.second;
    win_flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  } else if (flags & SCALED) {
    win_flags |= SDL_WINDOW_RESIZABLE;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  auto w = std::make_unique<Window>();
  w->window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               win_w, win_h, win_flags);
  if (!w->window) detail::throw_sdl("SDL_CreateWindow");
  const Uint32 vsync_flag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  w->renderer = SDL_CreateRenderer(w->window, -1, vsync_flag);
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer) detail::throw_sdl("SDL_CreateRenderer");
  if (SDL_RenderSetLogicalSize(w->renderer, width, height) != 0) {
    detail::throw_sdl("SDL_RenderSetLogicalSize");
  }
  w->texture = SDL_CreateTexture(w->renderer, detail::PIXEL_FORMAT, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
  if (!w->texture) detail::throw_sdl("SDL_CreateTexture");
  SDL_SetTextureBlendMode(w->texture, SDL_BLENDMODE_NONE);
  w->surface = Surface::create(width, height);
  w->surface.fill({0, 0, 0, 255});
  current = std::move(w);
  return current->surface;
}

Surface& get_surface() {
  if (!current) throw MediaError("display::get_surface: no window open");
  return current->surface;
}

bool has_window() { return current != nullptr; }

void set_caption(const std::string& text) {
  caption = text;
  if (current) SDL_SetWindowTitle(current->window, caption.c_str());
}

void flip() {
  if (!current) throw MediaError("display::flip: no window open");
  Window& w = *current;
  if (SDL_UpdateTexture(w.texture, nullptr, w.surface.pixels(), w.surface.pitch_pixels() * 4) != 0) {
    detail::throw_sdl("SDL_UpdateTexture");
  }
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  if (SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr) != 0) {
    detail::throw_sdl("SDL_RenderCopy");
  }
  SDL_RenderPresent(w.renderer);
}

Surface read_pixels() {
  if (!current) throw MediaError("display::read_pixels: no window open");
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(current->renderer, &w, &h) != 0) {
    detail::throw_sdl("SDL_GetRendererOutputSize");
  }
  Surface out = Surface::create(w, h);
  // The whole output, not the logical viewport: ask with the scale undone.
  SDL_Rect full{0, 0, w, h};
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(current->renderer, &lw, &lh);
  SDL_RenderSetLogicalSize(current->renderer, 0, 0);
  SDL_RenderSetScale(current->renderer, 1.0f, 1.0f);
  SDL_RenderSetViewport(current->renderer, nullptr);
  const int rc = SDL_RenderReadPixels(current->renderer, &full, detail::PIXEL_FORMAT, out.pixels(),
                                      out.pitch_pixels() * 4);
  SDL_RenderSetLogicalSize(current->renderer, lw, lh);
  if (rc != 0) detail::throw_sdl("SDL_RenderReadPixels");
  return out;
}

std::pair<int, int> window_size() {
  if (!current) throw MediaError("display::window_size: no window open");
  int w = 0, h = 0;
  SDL_GetWindowSize(current->window, &w, &h);
  return {w, h};
}

}  // namespace media::display

namespace media::detail {

void display_shutdown() { display::current.reset(); }

}  // namespace media::detail
