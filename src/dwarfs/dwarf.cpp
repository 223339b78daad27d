/*
 * Pairs each spawnable kind's name with a builder that makes a shared dwarf of that class for a
 * screen size.
 */
#include "dwarfs/dwarf.h"

namespace {

// Each builder only forwards the screen size to its class's constructor.
template <class Kind>
DwarfKind kind(const char* name) {
  return {name, [](int screen_width, int screen_height) -> std::shared_ptr<BaseDwarf> {
            return std::make_shared<Kind>(screen_width, screen_height);
          }};
}

}  // namespace

const std::vector<DwarfKind> ALL_DWARFS = {
    kind<TricksterDwarf>("TricksterDwarf"), kind<Dwarf2>("Dwarf2"),
    kind<BouncyDwarf>("BouncyDwarf"),       kind<RockDwarf>("RockDwarf"),
    kind<ShrinkingDwarf>("ShrinkingDwarf"), kind<ExplodingDwarf>("ExplodingDwarf"),
    kind<JokerDwarf>("JokerDwarf"),         kind<UnicornDwarf>("UnicornDwarf"),
};
