/*
 * Builds the plain dwarf, handing the base only its picture.
 */
#include "dwarfs/dwarf2.h"

Dwarf2::Dwarf2(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/dwarf2.png") {}
