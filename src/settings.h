#pragma once

namespace settings {

// Factor for the base sizes of fonts, sprite pictures, effect areas and outline
// widths. Written once by the shell before the window opens; read when needed.
inline double UI_SCALE = 1.0;

}  // namespace settings
