#pragma once
// The sprite mixins, from the outermost in.
#include "mixins/hitable_mixin.h"
#include "mixins/movable_mixin.h"
#include "mixins/random_spawner_mixin.h"
