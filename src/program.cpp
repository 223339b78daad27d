/*
 * Applies the allocator setting first, then builds and runs the game, so that every exception ends
 * as exit status 1 instead of escaping.
 */
#include "program.h"

#include <iostream>

#include "allocator_tuning.h"
#include "error_trace.h"
#include "game.h"

int run_program(const std::function<std::unique_ptr<Game>()>& make_game) {
  keep_large_blocks_in_heap();
  std::unique_ptr<Game> game;
  try {
    game = make_game();
  } catch (...) {
    print_trace(std::cerr, std::current_exception());
    return 1;
  }
  int status = 0;
  try {
    game->run();
  } catch (const std::exception& e) {
    // Errors from run go to standard output, unlike the construction trace, which goes to standard
    // error.
    std::cout << e.what() << std::endl;
    game->cleanup();
    status = 1;
  } catch (...) {
    std::cout << "unknown error" << std::endl;
    game->cleanup();
    status = 1;
  }
  game->cleanup();
  return status;
}
