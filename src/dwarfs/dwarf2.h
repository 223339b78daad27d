#pragma once
#include "dwarfs/base_dwarf.h"

// The plain dwarf: its own picture, the base behaviour unchanged.
class Dwarf2 : public BaseDwarf {
 public:
  Dwarf2(int screen_width, int screen_height);
  const char* kind_name() const override { return "Dwarf2"; }
};
