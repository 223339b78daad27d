/*
 * Resolves asset file names against an override folder or the executable's folder. It also renders
 * outlined text by stamping the outline-coloured text at every offset of a square around the main
 * text.
 */
#include "utils.h"

#include <filesystem>

#include "media/base_path.h"
#include "media/error.h"

namespace {

std::string& base_dir_override() {
  static std::string dir;
  return dir;
}

// The program's folder; where the system cannot tell, the working directory.
std::filesystem::path executable_dir() {
  try {
    const std::string utf8 = media::base_path();
    // Building the path from a u8string makes the bytes read as UTF-8 whatever the platform's
    // narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  } catch (const media::MediaError&) {
    return std::filesystem::current_path();
  }
}

}  // namespace

void set_asset_base_dir(const std::string& dir) { base_dir_override() = dir; }

std::string get_asset_path(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  // For example, "a/b\\c.png" becomes "c.png".
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  std::filesystem::path base =
      base_dir_override().empty() ? executable_dir() : std::filesystem::path(base_dir_override());
  // absolute() resolves a relative override against the working directory.
  return (std::filesystem::absolute(base) / "assets" / name).string();
}

media::Surface render_text_with_outline(const media::Font& font, const std::string& text,
                                        media::Color text_color, media::Color outline_color,
                                        int outline_width) {
  const int w = outline_width;
  media::Surface base = font.render(text, text_color, true);
  media::Surface outline = font.render(text, outline_color, true);
  media::Surface out = media::Surface::create(base.width() + 2 * w, base.height() + 2 * w);
  // With width 2, this stamps 24 copies: the 5 by 5 square minus its centre.
  for (int dx = -w; dx <= w; ++dx) {
    for (int dy = -w; dy <= w; ++dy) {
      if (dx == 0 && dy == 0) continue;
      out.blit(outline, dx + w, dy + w);
    }
  }
  out.blit(base, w, w);
  return out;
}
