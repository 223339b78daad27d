#pragma once
#include <string>
#include <utility>
#include <vector>

#include "media/surface.h"

namespace media::display {

enum Flags : unsigned {
  FULLSCREEN = 1u << 0,
  SCALED = 1u << 1,     // the logical surface is stretched to the display
  DOUBLEBUF = 1u << 2,
};

// Desktop sizes, one per display (throws MediaError when the query fails).
std::vector<std::pair<int, int>> desktop_sizes();
// The current display mode's size (throws MediaError when the query fails).
std::pair<int, int> current_mode_size();

// Opens (or reopens) the one window. A size of 0 x 0 means the display's own.
// With SCALED the returned surface has the requested logical size. The surface
// lives until the window is reopened or the layer is shut down.
Surface& set_mode(int width, int height, unsigned flags, int vsync = 0);
Surface& get_surface();
bool has_window();
void set_caption(const std::string& caption);
// Presents the window's surface.
void flip();
// What the window shows, at its size in screen pixels (screenshots and tests).
Surface read_pixels();
// The window's size in screen pixels.
std::pair<int, int> window_size();

}  // namespace media::display
