#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/color.h"
#include "media/surface.h"

typedef struct _TTF_Font TTF_Font;

namespace media::detail {
void fonts_shutdown();
}

namespace media {

// A TrueType font at a pixel size. Move-only. Shutting the layer down closes
// every font; a closed font throws MediaError when used.
class Font {
 public:
  // Largest font file taken.
  static constexpr std::uintmax_t MAX_FILE_BYTES = std::uintmax_t{64} << 20;

  // Reads only a regular file (never waits on a FIFO or a device). Throws
  // MediaError naming the file and the reason.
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
  friend void detail::fonts_shutdown();
  Font() = default;
  TTF_Font* font_ = nullptr;
  std::shared_ptr<const std::vector<std::uint8_t>> data_;  // none for the built-in font
};

}  // namespace media
