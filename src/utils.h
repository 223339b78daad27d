#pragma once
#include <string>

#include "media/color.h"
#include "media/font.h"
#include "media/surface.h"

// Absolute path of `path`'s last component inside the assets folder beside the
// executable. Only the file name counts, so no name can reach outside it.
std::string get_asset_path(const std::string& path);

// Overrides the folder that holds `assets` (tests and tools). Empty: default.
void set_asset_base_dir(const std::string& dir);

// Text with a solid square outline `outline_width` pixels wide, on a
// transparent picture (outline_width * 2 larger each way).
media::Surface render_text_with_outline(const media::Font& font, const std::string& text,
                                        media::Color text_color, media::Color outline_color,
                                        int outline_width = 2);
