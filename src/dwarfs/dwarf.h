#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dwarfs/base_dwarf.h"
#include "dwarfs/bomb.h"
#include "dwarfs/bouncy_dwarf.h"
#include "dwarfs/dwarf2.h"
#include "dwarfs/exploding_dwarf.h"
#include "dwarfs/joker_dwarf.h"
#include "dwarfs/rock_dwarf.h"
#include "dwarfs/shrinking_dwarf.h"
#include "dwarfs/trickster_dwarf.h"
#include "dwarfs/unicorn_dwarf.h"

// One spawnable kind: its name and how to build one for a screen size.
struct DwarfKind {
  std::string name;
  std::function<std::shared_ptr<BaseDwarf>(int screen_width, int screen_height)> make;
};

// The kinds the play scene spawns from, each equally likely. The bomb is not
// one of them: only the bomb-throwing dwarf makes bombs.
extern const std::vector<DwarfKind> ALL_DWARFS;
