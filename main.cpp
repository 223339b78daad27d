// Wobblix: a full-screen webcam motion game.
#include <memory>

#include "game.h"
#include "program.h"

int main() {
  return run_program([] { return std::make_unique<Game>(); });
}
