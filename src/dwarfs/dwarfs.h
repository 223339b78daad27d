#pragma once
// Every dwarf kind, the bomb and the spawn list.
#include "dwarfs/base_dwarf.h"
#include "dwarfs/dwarf.h"
#include "dwarfs/dwarf2.h"
#include "dwarfs/bouncy_dwarf.h"
#include "dwarfs/exploding_dwarf.h"
#include "dwarfs/joker_dwarf.h"
#include "dwarfs/rock_dwarf.h"
#include "dwarfs/shrinking_dwarf.h"
#include "dwarfs/trickster_dwarf.h"
#include "dwarfs/unicorn_dwarf.h"
