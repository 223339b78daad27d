#pragma once
#include <functional>
#include <memory>

class Game;

// The program's whole run: make the game, run it, clean up. Returns the exit
// status: 0 after a normal end, 1 after an error. An error while making the game
// prints its trace on standard error and skips clean-up.
int run_program(const std::function<std::unique_ptr<Game>()>& make_game);
