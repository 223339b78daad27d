#pragma once
#include "media/surface.h"

// The three pictures every particle burst scales and tints. Empty until their
// maker runs; a maker that runs again replaces its picture.
inline media::Surface EXPLOSION_PARTICLE_IMAGE;
inline media::Surface TELEPORT_PARTICLE_IMAGE;
inline media::Surface DUST_PARTICLE_IMAGE;

// Soft white disc, 2*radius square, centred on pixel (radius, radius).
void create_particle_image(int radius = 20);
// Opaque white five-pointed star, tip up, in a size-by-size square.
void create_teleport_particle_image(int size = 20);
// Soft brown disc, 2*radius square, peak alpha 180.
void create_dust_particle_image(int radius = 16);
