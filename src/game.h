#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "camera.h"
#include "camera_error_screen.h"
#include "game_wiring.h"
#include "media/display.h"
#include "media/event.h"
#include "media/clock.h"
#include "media/surface.h"
#include "play_scene.h"
#include "pose.h"
#include "welcome_screen.h"

enum class GameState { WELCOME, PLAYING };

// The media layer's desktop queries, replaceable in tests.
struct DesktopQuery {
  std::function<std::vector<std::pair<int, int>>()> desktop_sizes;
  std::function<std::pair<int, int>()> current_mode_size;
};
DesktopQuery real_desktop_query();

struct LogicalSizeChoice {
  std::pair<int, int> size;
  double ui_scale = 1.0;
};

// 1280 x 720 when the first display is at least as near to 16:9 as to 16:10,
// else 1280 x 800; with the UI scale that goes with it. Needs the media layer.
LogicalSizeChoice choose_logical_size(const DesktopQuery& query = real_desktop_query());

// What a Game is built from. The defaults make the real program; tests and the
// replay harness swap in their own camera devices, tracker, scene and display.
struct GameParts {
  CameraPlatform camera;
  ErrorPageHooks error_page;  // its system follows camera.system
  DesktopQuery desktop = real_desktop_query();
  std::function<std::unique_ptr<Pose>()> make_pose = [] { return std::make_unique<Pose>(); };
  std::function<void()> make_particle_images = make_real_particle_images;
  std::function<void()> load_assets = load_real_assets;
  std::function<void()> check_model = check_real_model;  // the file make_pose will read
  PlaySceneFactory make_play_scene = real_play_scene_factory();
  std::function<void()> present = media::display::flip;  // shows the finished frame
  std::function<void()> after_pass;  // called after every pass, framed or not (replay harness)
  // Waits up to the given real milliseconds for an event; used when the camera
  // gave no frame.
  std::function<bool(int)> wait_for_events = media::event::wait;
};

// The application: start-up, main loop and clean-up.
class Game {
 public:
  // The real program. Shows the camera error page and ends the process when the
  // camera cannot be used.
  Game();
  explicit Game(GameParts parts);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // One pass per displayed frame until the window is closed or Escape pressed.
  void run();
  // One pass of that loop: events, camera frame, tracking, drawing and present.
  void run_pass();
  // Closes the tracker, releases the camera, shuts the media layer down. Again: no effect.
  void cleanup();

  std::unique_ptr<Camera> camera;
  std::pair<int, int> LOGICAL_SIZE;
  media::Surface* screen = nullptr;
  int SCREEN_WIDTH = 0;
  int SCREEN_HEIGHT = 0;
  std::unique_ptr<media::Clock> clock;
  std::unique_ptr<Pose> pose;
  bool running = false;
  GameState game_state = GameState::WELCOME;
  std::unique_ptr<WelcomeScreen> welcome_screen;
  std::unique_ptr<PlayScene> current_game;

 private:
  void open_camera();
  void handle_events(const std::vector<media::event::Event>& events);

  GameParts parts_;
};
