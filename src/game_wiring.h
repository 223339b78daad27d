#pragma once
#include "play_scene.h"

// The pieces of the real program that the shell plugs in by default.

// Creates the dwarf attack play scene.
PlaySceneFactory real_play_scene_factory();
// Draws the shared particle images once, after the window is open.
void make_real_particle_images();
// Reads and decodes every picture and sound of the game once, after the window
// is open and the UI scale is known, and makes the sizes the sprites draw, so
// no spawn touches a file; opens the font once to check it. Throws AssetError
// naming every file it cannot use.
void load_real_assets();
// Checks that the pose model bundle can be read and lists both models, from its
// zip directory, without loading them. Throws AssetError naming it, in the
// words the load would use.
void check_real_model();
