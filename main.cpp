// Placeholder entry until the game shell lands: opens the scaled window and
// waits for Escape or close.
#include <iostream>

#include "media/media.h"

int main() {
  try {
    media::init();
    media::Surface& screen =
        media::display::set_mode(1280, 720, media::display::FULLSCREEN | media::display::SCALED |
                                                media::display::DOUBLEBUF, 1);
    media::display::set_caption("Wobblix");
    bool running = true;
    while (running) {
      for (const auto& e : media::event::get()) {
        if (e.type == media::event::QUIT) running = false;
        if (e.type == media::event::KEYDOWN && e.key == media::event::K_ESCAPE) running = false;
      }
      screen.fill({20, 24, 40});
      media::display::flip();
      media::time::wait(16);
    }
    media::quit();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
