/*
 * Wraps an owned SDL surface as a picture whose 32-bit pixels are packed with alpha in the top
 * byte, then red, green and blue, and gives it pixel access, filling, whole-picture alpha,
 * sub-pictures that share their parent's pixels, and blitting. Pictures come from create, from a
 * checked PNG load, or from a borrowed BGR buffer. Whole-picture alpha is kept as SDL's alpha mod
 * plus a marker in the surface's userdata, and copy, blit and get_alpha all read that pair. blit
 * picks one of three paths: a direct BGR-to-ARGB row copy, an SDL blit when either side is not
 * 32-bit, or per-row blending on 32-bit views, which handles overlap between a sub-picture and its
 * parent.
 */
#include "media/surface.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blend.h"
#include "internal.h"
#include "png_data_check.h"
#include "png_decoder.h"
#include "png_header.h"

namespace media {
namespace {

// SDL keeps no "whole-picture alpha was set" state apart from the alpha mod, so
// the surface's userdata marks it (the layer uses userdata for nothing else).
void* const ALPHA_SET = reinterpret_cast<void*>(std::uintptr_t{1});

// True when the surface already uses the layer's 32-bit format, so its pixels can be read and
// written as whole 32-bit words.
bool is_argb(const SDL_Surface* s) { return s->format->format == detail::PIXEL_FORMAT; }

// Every new picture blends when drawn, so its per-pixel alpha counts when it is blitted elsewhere.
SDL_Surface* new_argb(int width, int height) {
  if (width < 0 || height < 0) {
    throw ValueError("Surface::create: negative size " + std::to_string(width) + "x" +
                     std::to_string(height));
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, detail::PIXEL_FORMAT);
  if (!s) detail::throw_sdl("SDL_CreateRGBSurfaceWithFormat");
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  return s;
}

// A new ARGB8888 copy of `s` that blends when drawn; failures name `call`.
SDL_Surface* convert_argb(SDL_Surface* s, const std::string& call) {
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, detail::PIXEL_FORMAT, 0);
  if (!c) detail::throw_sdl(call);
  SDL_SetSurfaceBlendMode(c, SDL_BLENDMODE_BLEND);
  return c;
}

// Byte address of pixel (x, y), widened to ptrdiff_t before multiplying so large pictures do not
// overflow int; for pitch 400 and 4 bytes per pixel, (10, 2) is 2*400 + 10*4 = 840 bytes in.
std::uint8_t* pixel_address(SDL_Surface* s, int x, int y) {
  return static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
         static_cast<std::ptrdiff_t>(x) * s->format->BytesPerPixel;
}

// Whether the bytes of area `ra` of `a` and of area `rb` of `b` can share
// memory (first to last byte of each, rows between included).
bool shares_memory(SDL_Surface* a, const Rect& ra, SDL_Surface* b, const Rect& rb) {
  // Each span runs from the area's first byte to the address of pixel (x + w) on its last row, one
  // past its last byte, so the half-open spans overlap exactly when each starts before the other
  // ends.
  auto span = [](SDL_Surface* s, const Rect& r) {
    return std::pair{reinterpret_cast<std::uintptr_t>(pixel_address(s, r.x, r.y)),
                     reinterpret_cast<std::uintptr_t>(pixel_address(s, r.x + r.w, r.y + r.h - 1))};
  };
  const auto [a_lo, a_hi] = span(a, ra);
  const auto [b_lo, b_hi] = span(b, rb);
  return a_lo < b_hi && b_lo < a_hi;
}

// Same bit layout that get_at unpacks: alpha in bits 24 to 31, then red, green, blue.
std::uint32_t pack(Color c) {
  return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
         c.b;
}

}  // namespace

namespace detail {

// A picture already in the 32-bit format is borrowed as it is; any other format is converted, and
// the copy is held in converted_ so view_ stays valid for as long as this object lives.
Argb::Argb(const Surface& src) {
  if (src.empty()) throw MediaError("Surface: empty picture");
  if (is_argb(src.native())) {
    view_ = src.native();
  } else {
    converted_ = Surface::adopt(convert_argb(src.native(), "SDL_ConvertSurfaceFormat"));
    view_ = converted_.native();
  }
}

}  // namespace detail

Surface::~Surface() {
  if (surface_) SDL_FreeSurface(surface_);
}

Surface::Surface(Surface&& other) noexcept : surface_(other.surface_) { other.surface_ = nullptr; }

// The self-check stops a picture from freeing the surface it is about to keep.
Surface& Surface::operator=(Surface&& other) noexcept {
  if (this != &other) {
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = other.surface_;
    other.surface_ = nullptr;
  }
  return *this;
}

// Takes ownership: the destructor or the next move-assignment frees the surface.
Surface Surface::adopt(SDL_Surface* surface) {
  Surface s;
  s.surface_ = surface;
  return s;
}

Surface Surface::create(int width, int height) {
  Surface s = adopt(new_argb(width, height));
  // Zeroed bytes make every pixel fully transparent black; the check skips the clear when SDL gave
  // the surface no pixel buffer.
  if (s.surface_->pixels) std::memset(s.surface_->pixels, 0, static_cast<size_t>(s.surface_->pitch) * height);
  return s;
}

Surface Surface::load(const std::string& path) {
  const std::string call = "IMG_Load(" + path + ")";
  // The file is read whole, up to MAX_LOAD_BYTES, and the cheap header and data checks all run
  // before anything is decoded.
  const std::vector<std::uint8_t> bytes = detail::read_file(call, path, MAX_LOAD_BYTES);
  const auto header = detail::PngHeader::read(bytes);
  if (!header) throw MediaError(call + ": not a PNG picture");
  const auto limit = static_cast<std::uint32_t>(MAX_LOAD_SIDE);
  if (header->width > limit || header->height > limit) {
    throw MediaError(call + ": the picture is " + std::to_string(header->width) + "x" +
                     std::to_string(header->height) + " pixels, more than " + std::to_string(MAX_LOAD_SIDE) +
                     " on a side");
  }
  if (const std::string fault = header->fault(); !fault.empty()) {
    throw MediaError(call + ": the picture's header is invalid (" + fault + ")");
  }
  // Checked before libpng sees it: libpng inflates every byte of the stream,
  // however much there is past the last row.
  if (const std::string fault = detail::png_data_fault(bytes, *header); !fault.empty()) {
    throw MediaError(call + ": " + fault);
  }
  return detail::decode_png(bytes, call);
}

// The picture borrows `data` without copying it, so the buffer must outlive the Surface; each row
// needs at least width * 3 bytes, so a 10-pixel row needs a pitch of 30 or more.
Surface Surface::wrap_bgr(const std::uint8_t* data, int width, int height, int pitch) {
  if (!data || width <= 0 || height <= 0 || pitch < width * 3) {
    throw ValueError("Surface::wrap_bgr: bad buffer " + std::to_string(width) + "x" +
                     std::to_string(height) + " pitch " + std::to_string(pitch));
  }
  // SDL only reads through this pointer unless the caller draws on the picture.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(data), width,
                                                      height, 24, pitch, SDL_PIXELFORMAT_BGR24);
  if (!s) detail::throw_sdl("SDL_CreateRGBSurfaceWithFormatFrom(BGR24)");
  // Camera frames are opaque, so blitting them never blends.
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  return adopt(s);
}

// The copy is always in the 32-bit format, even from a BGR picture, and keeps the whole-picture
// alpha; an empty picture copies to an empty one.
Surface Surface::copy() const {
  if (!surface_) return {};
  Surface out = adopt(convert_argb(surface_, "SDL_ConvertSurfaceFormat"));
  out.set_alpha(get_alpha());
  return out;
}

int Surface::width() const { return surface_ ? surface_->w : 0; }
int Surface::height() const { return surface_ ? surface_->h : 0; }

Rect Surface::get_rect_center(double cx, double cy) const {
  Rect r = get_rect();
  r.set_center(cx, cy);
  return r;
}

Rect Surface::get_rect_topleft(double x, double y) const {
  Rect r = get_rect();
  r.set_topleft(x, y);
  return r;
}

void Surface::fill(Color color) { fill(color, get_rect()); }

// The area is clipped to the picture first; SDL_FillRect replaces pixels rather than blending, so
// on 32-bit pictures the colour's alpha is written as it is.
void Surface::fill(Color color, const Rect& area) {
  if (!surface_) return;
  const Rect r = area.clip(get_rect());
  if (r.w <= 0 || r.h <= 0) return;
  SDL_Rect sr{r.x, r.y, r.w, r.h};
  const Uint32 pixel = SDL_MapRGBA(surface_->format, color.r, color.g, color.b, color.a);
  if (SDL_FillRect(surface_, &sr, pixel) != 0) detail::throw_sdl("SDL_FillRect");
}

void Surface::set_at(int x, int y, Color color) {
  // Coordinates outside the picture are ignored silently, whereas get_at throws for them.
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return;
  if (is_argb(surface_)) {
    pixels()[static_cast<std::ptrdiff_t>(y) * pitch_pixels() + x] = pack(color);
    return;
  }
  const Uint32 p = SDL_MapRGBA(surface_->format, color.r, color.g, color.b, color.a);
  std::uint8_t* at = pixel_address(surface_, x, y);
  const int bpp = surface_->format->BytesPerPixel;
  if (bpp == 3) {
    // 24-bit pixels are stored in memory order, whatever the host's byte order.
    at[surface_->format->Rshift / 8] = color.r;
    at[surface_->format->Gshift / 8] = color.g;
    at[surface_->format->Bshift / 8] = color.b;
  } else {
    std::memcpy(at, &p, static_cast<size_t>(bpp));
  }
}

// Reads back through the same two formats that set_at writes: 32-bit words directly, 24-bit bytes
// by shift, and anything else through SDL_GetRGBA.
Color Surface::get_at(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) {
    throw ValueError("Surface::get_at(" + std::to_string(x) + ", " + std::to_string(y) +
                     "): pixel index out of range");
  }
  if (is_argb(surface_)) {
    const std::uint32_t p = pixels()[static_cast<std::ptrdiff_t>(y) * pitch_pixels() + x];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
  }
  const std::uint8_t* at = pixel_address(surface_, x, y);
  const int bpp = surface_->format->BytesPerPixel;
  Color c;
  if (bpp == 3) {
    c = {at[surface_->format->Rshift / 8], at[surface_->format->Gshift / 8],
         at[surface_->format->Bshift / 8], 255};
  } else {
    Uint32 p = 0;
    std::memcpy(&p, at, static_cast<size_t>(bpp));
    SDL_GetRGBA(p, surface_->format, &c.r, &c.g, &c.b, &c.a);
  }
  return c;
}

// nullopt resets the alpha mod to 255 and clears the marker. A 32-bit picture keeps blending for
// its per-pixel alpha, while any other picture blends only while whole-picture alpha is set.
void Surface::set_alpha(std::optional<std::uint8_t> alpha) {
  if (!surface_) return;
  SDL_SetSurfaceAlphaMod(surface_, alpha.value_or(255));
  surface_->userdata = alpha ? ALPHA_SET : nullptr;
  if (!is_argb(surface_)) {
    SDL_SetSurfaceBlendMode(surface_, alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  }
}

std::optional<std::uint8_t> Surface::get_alpha() const {
  // A mod set on the surface by other means reads as nullopt unless the marker is there.
  if (!surface_ || surface_->userdata != ALPHA_SET) return std::nullopt;
  Uint8 a = 255;
  SDL_GetSurfaceAlphaMod(surface_, &a);
  return a;
}

// The sub-picture reuses the parent's pitch and points into its pixels, so writes show in the
// parent and the parent must outlive it; an empty area gets a null pixel pointer, and the
// whole-picture alpha marker is not carried over.
Surface Surface::subsurface(const Rect& area) {
  if (!surface_) throw ValueError("Surface::subsurface: empty picture");
  if (area.w < 0 || area.h < 0 || !get_rect().contains(area)) {
    throw ValueError("Surface::subsurface: rectangle (" + std::to_string(area.x) + ", " +
                     std::to_string(area.y) + ", " + std::to_string(area.w) + ", " +
                     std::to_string(area.h) + ") outside the picture");
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      area.w > 0 && area.h > 0 ? pixel_address(surface_, area.x, area.y) : nullptr, area.w,
      area.h, surface_->format->BitsPerPixel, surface_->pitch, surface_->format->format);
  if (!s) detail::throw_sdl("SDL_CreateRGBSurfaceWithFormatFrom(subsurface)");
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetSurfaceBlendMode(surface_, &mode);
  SDL_SetSurfaceBlendMode(s, mode);
  return adopt(s);
}

void Surface::blit(const Surface& src, int x, int y, BlendMode mode) {
  blit(src, x, y, src.get_rect(), mode);
}

// Example: src_area (-2, 0, 10, 10) on an 8x8 source clips to (0, 0, 8, 8) and moves x right by 2;
// if the result then starts 3 pixels left of this picture, both the destination and the source
// move 3 pixels in.
void Surface::blit(const Surface& src, int x, int y, const Rect& src_area, BlendMode mode) {
  if (!surface_ || !src.surface_) return;
  // Clip the source area to the source, then the placed area to this picture.
  Rect s = src_area.clip(src.get_rect());
  if (s.w <= 0 || s.h <= 0) return;
  x += s.x - src_area.x;
  y += s.y - src_area.y;
  const Rect d = Rect{x, y, s.w, s.h}.clip(get_rect());
  if (d.w <= 0 || d.h <= 0) return;
  s = {s.x + (d.x - x), s.y + (d.y - y), d.w, d.h};

  // The 32-bit route further down needs both pictures 32-bit, or a Multiply blit, which only that
  // route performs.
  const bool both_argb = is_argb(surface_) && is_argb(src.surface_);
  // The camera picture, every frame: opaque BGR bytes straight into ARGB.
  if (is_argb(surface_) && src.surface_->format->format == SDL_PIXELFORMAT_BGR24 &&
      (mode == BlendMode::Copy || (mode == BlendMode::Alpha && !src.get_alpha()))) {
    const auto* sbase = static_cast<const std::uint8_t*>(src.surface_->pixels);
    for (int row = 0; row < s.h; ++row) {
      detail::bgr_to_argb_row(sbase + static_cast<std::ptrdiff_t>(s.y + row) * src.surface_->pitch + s.x * 3,
                              pixels() + static_cast<std::ptrdiff_t>(d.y + row) * pitch_pixels() + d.x, s.w);
    }
    return;
  }
  // With either picture not 32-bit, SDL does the blit. The source's blend mode is switched for
  // this one call and put back before any failure is thrown, so a failed blit leaves the source as
  // it was.
  if (!both_argb && mode != BlendMode::Multiply) {
    SDL_BlendMode old = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(src.surface_, &old);
    const bool opaque_src = src.surface_->format->Amask == 0;
    SDL_SetSurfaceBlendMode(src.surface_, mode == BlendMode::Copy ? SDL_BLENDMODE_NONE
                                          : (opaque_src && !src.get_alpha()) ? SDL_BLENDMODE_NONE
                                                                             : SDL_BLENDMODE_BLEND);
    SDL_Rect sr{s.x, s.y, s.w, s.h}, dr{d.x, d.y, d.w, d.h};
    const int rc = SDL_LowerBlit(src.surface_, &sr, surface_, &dr);
    SDL_SetSurfaceBlendMode(src.surface_, old);
    if (rc != 0) detail::throw_sdl("SDL_LowerBlit");
    return;
  }

  // Both sides are reached as 32-bit words: the source through a view, and a destination in
  // another format through a 32-bit copy that is blitted back at the end.
  detail::Argb src_view(src);
  SDL_Surface* sv = src_view.get();
  Surface dst_copy;  // only for a destination that is not 32-bit
  SDL_Surface* dst = surface_;
  if (!is_argb(dst)) {
    dst_copy = copy();
    dst = dst_copy.native();
  }
  Uint8 mod = 255;
  // The source's alpha mod is 255 unless whole-picture alpha was set, and over_row takes it as
  // `mod`.
  SDL_GetSurfaceAlphaMod(src.surface_, &mod);
  const std::uint32_t* sfirst =
      static_cast<const std::uint32_t*>(sv->pixels) + static_cast<std::ptrdiff_t>(s.y) * (sv->pitch / 4) + s.x;
  std::ptrdiff_t sstride = sv->pitch / 4;
  // A sub-picture shares its parent's pixels: when what is read overlaps what
  // is written, read from a copy of the source rows taken first.
  std::vector<std::uint32_t> held;
  // When the destination is a temporary copy its memory is separate, so this check only finds
  // overlap when both pictures are 32-bit.
  if (shares_memory(sv, s, dst, d)) {
    held.resize(static_cast<size_t>(s.w) * s.h);
    for (int row = 0; row < s.h; ++row) {
      std::memcpy(held.data() + static_cast<std::ptrdiff_t>(row) * s.w, sfirst + row * sstride,
                  static_cast<size_t>(s.w) * 4);
    }
    sfirst = held.data();
    sstride = s.w;
  }
  const int dp = dst->pitch / 4;
  auto* dbase = static_cast<std::uint32_t*>(dst->pixels);
  for (int row = 0; row < s.h; ++row) {
    const std::uint32_t* sr = sfirst + row * sstride;
    std::uint32_t* dr = dbase + static_cast<std::ptrdiff_t>(d.y + row) * dp + d.x;
    switch (mode) {
      case BlendMode::Copy:
        std::memcpy(dr, sr, static_cast<size_t>(s.w) * 4);
        break;
      case BlendMode::Multiply:
        detail::multiply_row(sr, dr, s.w);
        break;
      case BlendMode::Alpha:
        detail::over_row(sr, dr, s.w, mod);
        break;
    }
  }
  // The copy's blended rows replace the destination's pixels one for one; with SDL_BLENDMODE_NONE
  // SDL does no second blend on top.
  if (dst != surface_) {
    SDL_Rect r{d.x, d.y, d.w, d.h};
    SDL_SetSurfaceBlendMode(dst, SDL_BLENDMODE_NONE);
    if (SDL_LowerBlit(dst, &r, surface_, &r) != 0) detail::throw_sdl("SDL_LowerBlit");
  }
}

// The result is only meaningful as packed pixels when is_argb holds; for other formats the words
// do not line up with pixels.
std::uint32_t* Surface::pixels() {
  return surface_ ? static_cast<std::uint32_t*>(surface_->pixels) : nullptr;
}
const std::uint32_t* Surface::pixels() const {
  return surface_ ? static_cast<const std::uint32_t*>(surface_->pixels) : nullptr;
}
int Surface::pitch_pixels() const { return surface_ ? surface_->pitch / 4 : 0; }

}  // namespace media
