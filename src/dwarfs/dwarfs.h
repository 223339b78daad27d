#pragma once
// Every dwarf kind, the bomb and the spawn list.
#include "dwarfs/base_dwarf.h"
#include "dwarfs/dwarf.h"
#include "dwarfs/dwarf2.h"
