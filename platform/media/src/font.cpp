/*
 * Wraps SDL_ttf fonts as move-only Font objects that render UTF-8 text to blended 32-bit surfaces
 * and measure it. Each Font holding a handle registers its own address in a shared set. A move
 * passes that entry to the new object, and destruction removes it. This lets fonts_shutdown close
 * every font still open at quit, leaving a null handle so any later call throws MediaError. A font
 * read from a file keeps the file's bytes in data_, because SDL_ttf reads glyphs from them while
 * the font is open.
 */
#include "media/font.h"

#include <SDL_ttf.h>

#include <cstddef>
#include <set>

#include "internal.h"

namespace media::detail {
extern const std::uint8_t default_font_data[];
extern const std::size_t default_font_data_size;
}  // namespace media::detail

namespace media {
namespace {

// Open fonts, closed by quit() so none outlives the font library.
std::set<Font*>& open_fonts() {
  static std::set<Font*> fonts;
  return fonts;
}

// Every public method passes through this check, so a font that was moved from or closed by quit
// throws instead of handing null to SDL_ttf.
TTF_Font* checked(TTF_Font* font, const char* what) {
  if (!font) throw MediaError("Font: " + std::string(what) + ": font closed");
  return font;
}

}  // namespace

Font::Font(const std::string& path, int size) {
  const std::string call = "TTF_OpenFont(" + path + ")";
  detail::require_init("TTF_OpenFont");
  // The font reads its glyphs from these bytes for as long as it is open.
  data_ = std::make_shared<const std::vector<std::uint8_t>>(detail::read_file(call, path, MAX_FILE_BYTES));
  font_ = TTF_OpenFontRW(detail::memory_stream(*data_, call), 1, size);
  if (!font_) detail::throw_sdl(call);
  open_fonts().insert(this);
}

Font Font::default_font(int size) {
  detail::require_init("TTF_OpenFontRW");
  SDL_RWops* rw = SDL_RWFromConstMem(detail::default_font_data,
                                     static_cast<int>(detail::default_font_data_size));
  if (!rw) detail::throw_sdl("SDL_RWFromConstMem(default font)");
  // The address of this local is registered. If the return is elided, the address stays the same;
  // otherwise the move constructor moves the registration to the caller's object.
  Font f;
  f.font_ = TTF_OpenFontRW(rw, 1, size);
  if (!f.font_) detail::throw_sdl("TTF_OpenFontRW(default font)");
  open_fonts().insert(&f);
  return f;
}

// Only a font that still holds a handle is in the set. A moved-from or shut-down font has a null
// handle and leaves the set alone.
Font::~Font() {
  if (font_) {
    TTF_CloseFont(font_);
    open_fonts().erase(this);
  }
}

Font::Font(Font&& other) noexcept : font_(other.font_), data_(std::move(other.data_)) {
  other.font_ = nullptr;
  if (font_) {
    open_fonts().erase(&other);
    open_fonts().insert(this);
  }
}

Font& Font::operator=(Font&& other) noexcept {
  if (this != &other) {
    // The old font is closed before data_ is overwritten, so its bytes are released only after
    // nothing reads them.
    if (font_) {
      TTF_CloseFont(font_);
      open_fonts().erase(this);
    }
    font_ = other.font_;
    other.font_ = nullptr;
    data_ = std::move(other.data_);
    if (font_) {
      open_fonts().erase(&other);
      open_fonts().insert(this);
    }
  }
  return *this;
}

Surface Font::render(const std::string& text, Color color, bool antialias) const {
  TTF_Font* font = checked(font_, "render");
  // Empty text returns a surface of zero width and one line of height, without calling the
  // renderer.
  if (text.empty()) return Surface::create(0, TTF_FontHeight(font));
  const SDL_Color c{color.r, color.g, color.b, color.a};
  SDL_Surface* raw = antialias ? TTF_RenderUTF8_Blended(font, text.c_str(), c)
                               : TTF_RenderUTF8_Solid(font, text.c_str(), c);
  if (!raw) detail::throw_sdl(antialias ? "TTF_RenderUTF8_Blended" : "TTF_RenderUTF8_Solid");
  // Taking ownership of raw first means it is freed even when the conversion below throws.
  Surface owned = Surface::adopt(raw);
  // Blended rendering already gives 32-bit ARGB output, whereas Solid rendering gives a palette
  // picture that needs the conversion below.
  if (raw->format->format == detail::PIXEL_FORMAT) {
    SDL_SetSurfaceBlendMode(raw, SDL_BLENDMODE_BLEND);
    return owned;
  }
  // The palette picture's colour key becomes transparency in the 32-bit copy.
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(raw, detail::PIXEL_FORMAT, 0);
  if (!converted) detail::throw_sdl("SDL_ConvertSurfaceFormat(text)");
  SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_BLEND);
  return Surface::adopt(converted);
}

std::pair<int, int> Font::size(const std::string& text) const {
  TTF_Font* font = checked(font_, "size");
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) detail::throw_sdl("TTF_SizeUTF8");
  return {w, h};
}

int Font::height() const { return TTF_FontHeight(checked(font_, "height")); }

}  // namespace media

namespace media::detail {

void fonts_shutdown() {
  // The set is moved out and emptied before the handles are closed. The Font objects survive with
  // null handles, so their destructors later skip both closing and erasing.
  auto fonts = std::move(open_fonts());
  open_fonts().clear();
  for (Font* f : fonts) {
    TTF_CloseFont(f->font_);
    f->font_ = nullptr;
  }
}

}  // namespace media::detail
