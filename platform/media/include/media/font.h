#pragma once
#include <string>
#include <utility>

#include "media/color.h"
#include "media/surface.h"

typedef struct _TTF_Font TTF_Font;

namespace media {

// A TrueType font at a pixel size. Move-only.
class Font {
 public:
  Font(const std::string& path, int size);
  // The font compiled into the program.
  static Font default_font(int size);
  ~Font();
  Font(Font&& other) noexcept;
  Font& operator=(Font&& other) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Text on a transparent background (per-pixel alpha), antialiased when asked.
  Surface render(const std::string& text, Color color, bool antialias = true) const;
  // Width and height that render() would give.
  std::pair<int, int> size(const std::string& text) const;
  int height() const;

 private:
  Font() = default;
  TTF_Font* font_ = nullptr;
};

}  // namespace media
