#pragma once
#include <ctime>
#include <memory>
#include <optional>

#include "game.h"
#include "pass_log.h"
#include "replay_device.h"
#include "replay_options.h"

class DwarfAttackGame;

// Runs one Game on a replayed input: supplies its camera device, drives the
// clock, and after every pass logs it, takes the asked-for screenshots and ends
// the loop once enough passes have run. Its own complaints go to standard error.
class ReplaySession {
 public:
  // Opens the input and the log; throws std::runtime_error when either fails.
  explicit ReplaySession(ReplayOptions options);

  // Seeds the generator, sets the tick source and asset folder, and returns the
  // parts the Game is built from. Call once, just before making the Game.
  GameParts game_parts();
  // The Game those parts went into; passes are counted from here.
  void attach(Game& game);
  // Closes the log and reports screenshots whose pass never came. Call once,
  // after the run, however it ended.
  void finish();
  // False when a log line, the log's close or a screenshot did not land.
  bool ok() const { return ok_; }

 private:
  void after_pass();
  PassRecord record() const;
  void save_screenshot(const std::string& path);
  void complain(const std::string& message);

  ReplayOptions options_;
  std::shared_ptr<FeedStatus> feed_ = std::make_shared<FeedStatus>();
  std::unique_ptr<ReplayDevice> device_;  // handed to the camera on its first open
  std::optional<PassLog> log_;
  Game* game_ = nullptr;
  DwarfAttackGame* scene_ = nullptr;
  long long pass_ = 0;
  std::timespec cpu_mark_{};
  bool ok_ = true;
};
