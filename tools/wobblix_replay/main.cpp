// wobblix_replay: plays a recorded clip or a folder of pictures through the real
// game in place of the webcam. Prints only what the game prints; its own
// complaints go to standard error.
#include <iostream>
#include <memory>

#include "game.h"
#include "program.h"
#include "replay_options.h"
#include "replay_session.h"

int main(int argc, char** argv) {
  ReplayOptions options;
  try {
    options = parse_replay_options(argc, argv);
  } catch (const UsageError& e) {
    if (e.what()[0] == '\0') {  // asked for help
      std::cout << REPLAY_USAGE;
      return 0;
    }
    std::cerr << "wobblix_replay: " << e.what() << "\n" << REPLAY_USAGE;
    return 2;
  }
  std::unique_ptr<ReplaySession> session;
  try {
    session = std::make_unique<ReplaySession>(options);
  } catch (const std::exception& e) {
    std::cerr << "wobblix_replay: " << e.what() << std::endl;
    return 2;
  }
  const int status = run_program([&] {
    auto game = std::make_unique<Game>(session->game_parts());
    session->attach(*game);
    return game;
  });
  session->finish();
  if (status == 0 && !session->ok()) return 1;
  return status;
}
