#pragma once
#include "replaceable_picture.h"

// The three pictures every particle burst scales and tints. Empty until their
// maker runs; a maker that runs again replaces its picture, and every burst
// draws the new one from its next frame on.
inline ReplaceablePicture EXPLOSION_PARTICLE_IMAGE;
inline ReplaceablePicture TELEPORT_PARTICLE_IMAGE;
inline ReplaceablePicture DUST_PARTICLE_IMAGE;

// Soft white disc, 2*radius square, centred on pixel (radius, radius).
void create_particle_image(int radius = 20);
// Opaque white five-pointed star, tip up, in a size-by-size square.
void create_teleport_particle_image(int size = 20);
// Soft brown disc, 2*radius square, peak alpha 180.
void create_dust_particle_image(int radius = 16);
