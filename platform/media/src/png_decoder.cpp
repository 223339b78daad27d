#include "png_decoder.h"

#include <csetjmp>

#include "internal.h"
#include "png_read_state.h"

namespace media::detail {
namespace {

// What the header and the chosen transforms make of the rows.
struct PngLayout {
  int width = 0;
  int height = 0;
  int stored_type = 0;  // colour type in the file
  int bit_depth = 0;    // per sample, after the transforms
  int channels = 0;     // after the transforms
  bool argb = false;    // rows come out as ARGB8888 words
  int key_index = -1;   // palette entry keyed transparent
  png_color_16p key_colour = nullptr;  // tRNS colour of a gray or RGB picture
};

// Index of the one fully transparent entry when every other tRNS entry is
// opaque; -1 when all are opaque; -2 when alpha varies more than that.
int single_transparent_index(png_const_bytep alpha, int count) {
  int found = -1;
  for (int i = 0; i < count; ++i) {
    if (alpha[i] == 0) {
      if (found >= 0) return -2;
      found = i;
    } else if (alpha[i] != 255) {
      return -2;
    }
  }
  return found;
}

// SDL_image's transforms: 8 bits a sample, interlacing undone, one sample a
// byte, gray expanded, gray+alpha made RGB. A palette's tRNS with a single
// transparent entry becomes a colour key, any other alpha is expanded; a gray
// or RGB tRNS colour becomes a colour key too. Rows with alpha are delivered
// straight in ARGB8888's byte order, which SDL's conversion gave them anyway.
void choose_transforms(png_structp png, png_infop info, PngLayout* out) {
  const int type = png_get_color_type(png, info);
  out->stored_type = type;
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_set_packing(png);
  if (type == PNG_COLOR_TYPE_GRAY) png_set_expand(png);
  bool palette_alpha = false;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    png_get_tRNS(png, info, &alpha, &count, &colour);
    if (type == PNG_COLOR_TYPE_PALETTE) {
      out->key_index = single_transparent_index(alpha, count);
      if (out->key_index == -2) {
        out->key_index = -1;
        palette_alpha = true;
        png_set_expand(png);
      }
    } else {
      out->key_colour = colour;
    }
  }
  if (type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  out->argb = (type & PNG_COLOR_MASK_ALPHA) != 0 || palette_alpha;
  if (out->argb) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    png_set_bgr(png);
#else
    png_set_swap_alpha(png);
#endif
  }
}

// The two steps that may end in libpng's longjmp. Nothing with a destructor
// lives in these frames or in the ones libpng calls back through.
bool read_layout(png_structp png, png_infop info, PngLayout* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Only IHDR, PLTE, tRNS, IDAT and IEND make the pixels. Skipping the rest
  // also keeps libpng from inflating text and ICC chunks: a thousand zTXt
  // chunks of 8 MB each would cost as much as an oversized stream.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  choose_transforms(png, info, out);
  png_read_update_info(png, info);
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->bit_depth = png_get_bit_depth(png, info);
  out->channels = png_get_channels(png, info);
  return true;
}

bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// The picture SDL_image made for rows without alpha: 8-bit indexed for one
// channel, bytes in R, G, B order for three. Gray with tRNS comes out as two
// channels, gray and alpha, which SDL_image gave a 16-bit picture without
// masks: SDL reads that as RGB565, so those pictures keep the wrong colours
// they always had. The colour key as SDL_image set it.
SDL_Surface* sdl_image_surface(const PngLayout& layout) {
  Uint32 r = 0, g = 0, b = 0, a = 0;
  if (layout.channels >= 3) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    r = 0x000000FF;
    g = 0x0000FF00;
    b = 0x00FF0000;
    a = layout.channels == 4 ? 0xFF000000 : 0;
#else
    const int shift = layout.channels == 4 ? 0 : 8;
    r = 0xFF000000 >> shift;
    g = 0x00FF0000 >> shift;
    b = 0x0000FF00 >> shift;
    a = 0x000000FF >> shift;
#endif
  }
  SDL_Surface* s = SDL_CreateRGBSurface(0, layout.width, layout.height, layout.bit_depth * layout.channels,
                                        r, g, b, a);
  if (!s) return nullptr;
  if (layout.key_index >= 0) {
    SDL_SetColorKey(s, SDL_TRUE, static_cast<Uint32>(layout.key_index));
  } else if (layout.key_colour) {
    // Only the low byte of each 16-bit sample, as SDL_image took it.
    SDL_SetColorKey(s, SDL_TRUE,
                    SDL_MapRGB(s->format, static_cast<Uint8>(layout.key_colour->red),
                               static_cast<Uint8>(layout.key_colour->green),
                               static_cast<Uint8>(layout.key_colour->blue)));
  }
  return s;
}

// An indexed picture's colours: a gray ramp, or the PNG's palette with the
// entry count cut to its length, so that indices past it map as SDL maps them.
void fill_palette(png_structp png, png_infop info, const PngLayout& layout, SDL_Surface* s) {
  SDL_Palette* palette = s->format->palette;
  if (!palette) return;
  if (layout.stored_type == PNG_COLOR_TYPE_GRAY) {
    palette->ncolors = 256;
    for (int i = 0; i < 256; ++i) {
      palette->colors[i].r = palette->colors[i].g = palette->colors[i].b = static_cast<Uint8>(i);
    }
    return;
  }
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  if (count <= 0) return;
  palette->ncolors = count;
  for (int i = 0; i < count; ++i) {
    palette->colors[i].r = colours[i].red;
    palette->colors[i].g = colours[i].green;
    palette->colors[i].b = colours[i].blue;
  }
}

}  // namespace

Surface decode_png(const std::vector<std::uint8_t>& bytes, const std::string& call) {
  PngReadState state(bytes, call);
  PngLayout layout;
  if (!read_layout(state.png(), state.info(), &layout)) throw MediaError(call + ": " + state.error());
  if (layout.bit_depth != 8 || (layout.argb && layout.channels != 4)) {
    throw MediaError(call + ": unexpected layout after libpng's transforms");
  }
  Surface picture = Surface::adopt(
      layout.argb ? SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, PIXEL_FORMAT)
                  : sdl_image_surface(layout));
  if (!picture) throw_sdl(call + ": SDL_CreateRGBSurface");
  SDL_Surface* s = picture.native();
  std::vector<png_bytep> rows(static_cast<std::size_t>(layout.height));
  for (int y = 0; y < layout.height; ++y) {
    rows[static_cast<std::size_t>(y)] = static_cast<png_bytep>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
  }
  if (!read_rows(state.png(), rows.data())) throw MediaError(call + ": " + state.error());
  if (!layout.argb) {
    fill_palette(state.png(), state.info(), layout, s);
    picture = Surface::adopt(SDL_ConvertSurfaceFormat(s, PIXEL_FORMAT, 0));
    if (!picture) throw_sdl(call + ": SDL_ConvertSurfaceFormat");
  }
  SDL_SetSurfaceBlendMode(picture.native(), SDL_BLENDMODE_BLEND);
  return picture;
}

}  // namespace media::detail
