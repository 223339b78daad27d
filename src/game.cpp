#include "game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>

#include "asset_store.h"
#include "error_trace.h"
#include "media/display.h"
#include "media/life.h"
#include "settings.h"

namespace {

struct LogicalSizePreset {
  const char* name;
  int width;
  int height;
  std::optional<double> ui_scale;  // none: follows the height
};

// Real time, not game ticks, so a replay's driven clock stays where it is.
constexpr int FRAMELESS_WAIT_MS = 16;

// Order decides a tie.
const LogicalSizePreset LOGICAL_SIZE_PRESETS[] = {
    {"16:9", 1280, 720, 0.75},
    {"16:10", 1280, 800, std::nullopt},
};

std::pair<int, int> desktop_size(const DesktopQuery& query) {
  try {
    const auto sizes = query.desktop_sizes();
    if (!sizes.empty()) return sizes.front();
  } catch (const std::exception&) {
    // Fall back to the current mode below.
  }
  const auto [width, height] = query.current_mode_size();
  return {width != 0 ? width : 1920, height != 0 ? height : 1080};
}

// A failing clean-up step is reported and never stops the later ones.
void run_cleanup_step(const char* failure, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    std::cout << failure << e.what() << std::endl;
    print_trace(std::cerr, e);
  }
}

}  // namespace

DesktopQuery real_desktop_query() {
  return {media::display::desktop_sizes, media::display::current_mode_size};
}

LogicalSizeChoice choose_logical_size(const DesktopQuery& query) {
  const auto [desktop_w, desktop_h] = desktop_size(query);
  const double aspect = static_cast<double>(desktop_w) / std::max(1, desktop_h);
  const LogicalSizePreset* best = nullptr;
  double best_diff = std::numeric_limits<double>::infinity();
  for (const auto& preset : LOGICAL_SIZE_PRESETS) {
    const double diff = std::abs(static_cast<double>(preset.width) / preset.height - aspect);
    if (diff < best_diff) {
      best_diff = diff;
      best = &preset;
    }
  }
  const double ui_scale = best->ui_scale ? *best->ui_scale
                                         : std::max(0.5, std::min(1.5, best->height / 1080.0));
  return {{best->width, best->height}, ui_scale};
}

Game::Game() : Game(GameParts{}) {}

Game::Game(GameParts parts) : parts_(std::move(parts)) {
  std::cout << "Initializing camera" << std::endl;
  open_camera();

  media::init();
  media::mixer::init(44100, -16, 2, 512);
  media::mixer::set_num_channels(16);

  const LogicalSizeChoice choice = choose_logical_size(parts_.desktop);
  LOGICAL_SIZE = choice.size;
  settings::UI_SCALE = choice.ui_scale;

  screen = &media::display::set_mode(
      LOGICAL_SIZE.first, LOGICAL_SIZE.second,
      media::display::FULLSCREEN | media::display::SCALED | media::display::DOUBLEBUF, 1);
  SCREEN_WIDTH = LOGICAL_SIZE.first;
  SCREEN_HEIGHT = LOGICAL_SIZE.second;
  char ui_scale[32];
  std::snprintf(ui_scale, sizeof ui_scale, "%.2f", settings::UI_SCALE);
  std::cout << "Screen size: " << SCREEN_WIDTH << "x" << SCREEN_HEIGHT << " (ui_scale=" << ui_scale
            << ")" << std::endl;
  media::display::set_caption("Wobblix");
  clock = std::make_unique<media::Clock>();
  camera->set_target_size(SCREEN_WIDTH, SCREEN_HEIGHT);

  if (parts_.make_particle_images) parts_.make_particle_images();
  // Every file is read or checked here, so one start-up names every bad one
  // before the game starts, and no spawn waits on a decoder.
  run_file_checks({parts_.load_assets, parts_.check_model});

  std::cout << "Initializing pose detector" << std::endl;
  pose = parts_.make_pose();

  running = true;
  game_state = GameState::WELCOME;
  welcome_screen = std::make_unique<WelcomeScreen>(*screen);
  current_game.reset();
}

Game::~Game() = default;

void Game::open_camera() {
  // The error page ends the process; nothing after it runs.
  ErrorPageHooks page_hooks = parts_.error_page;
  page_hooks.system = parts_.camera.system;
  try {
    camera = std::make_unique<Camera>(std::nullopt, std::nullopt, parts_.camera);
  } catch (const CameraPermissionError&) {
    CameraErrorScreen(page_hooks).show_permission_error();
  } catch (const CameraAccessError&) {
    CameraErrorScreen(page_hooks).show_access_error();
  }
}

void Game::run() {
  welcome_screen->start();
  while (running) {
    run_pass();
    if (parts_.after_pass) parts_.after_pass();
  }
}

void Game::handle_events(const std::vector<media::event::Event>& events) {
  for (const auto& event : events) {
    if (event.type == media::event::QUIT) running = false;
    if (event.type == media::event::KEYDOWN && event.key == media::event::K_ESCAPE) running = false;
    if (game_state == GameState::WELCOME && event.type == WELCOME_SCREEN_FINISHED) {
      game_state = GameState::PLAYING;
      current_game = parts_.make_play_scene(*screen, *pose, *clock, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
  }
}

void Game::run_pass() {
  const std::vector<media::event::Event> events = media::event::get();
  // The finished event shares its number with the play scene's spawn event, so
  // the pass of the switch hands the scene nothing.
  const bool began_playing = game_state == GameState::PLAYING;
  handle_events(events);
  if (began_playing) current_game->handle_events(events);

  std::optional<CameraFrame> frame = camera->get_frame();
  if (!frame) {
    std::cout << "Ignoring empty camera frame." << std::endl;
    // A camera that stopped delivering would have the loop spin a core. Wait
    // about a frame instead, ended at once by any event such as Escape.
    parts_.wait_for_events(FRAMELESS_WAIT_MS);
    return;
  }
  pose->update(frame->rgb, SCREEN_WIDTH, SCREEN_HEIGHT);
  if (pose->pose_found) pose->draw_landmarks(frame->bgr);

  const media::Surface background = media::Surface::wrap_bgr(
      frame->bgr.data, frame->bgr.cols, frame->bgr.rows, static_cast<int>(frame->bgr.step));
  screen->blit(background, 0, 0);

  if (game_state == GameState::WELCOME) {
    welcome_screen->update();
    welcome_screen->draw();
    parts_.present();
    return;
  }
  if (!running) return;
  clock->tick();
  current_game->update();
  current_game->draw();
  parts_.present();
}

void Game::cleanup() {
  if (pose) run_cleanup_step("Pose cleanup failed: ", [this] { pose->close(); });
  if (camera) run_cleanup_step("Camera cleanup failed: ", [this] { camera->release(); });
  // Scenes hold fonts and sounds that must go before their modules do.
  current_game.reset();
  welcome_screen.reset();
  AssetStore::shared().clear();
  media::quit();
}
