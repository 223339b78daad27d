#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "media/color.h"
#include "media/rect.h"

struct SDL_Surface;

namespace media {

enum class BlendMode {
  Alpha,     // source over, by the source's per-pixel alpha times its whole-picture alpha
  Multiply,  // colour and alpha multiplied channel by channel (dst = src * dst / 255)
  Copy,      // pixels replaced, no blending
};

// A picture. Pictures made by create/load/copy/transforms are 32-bit with
// per-pixel alpha (ARGB8888). Move-only owner of its pixels; a sub-picture or a
// wrapped BGR buffer shares pixels that its parent (or the caller) keeps alive.
class Surface {
 public:
  Surface() = default;  // an empty handle
  ~Surface();
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // New picture with per-pixel alpha, fully transparent.
  static Surface create(int width, int height);
  // Largest side and file that load() takes. A larger side is refused from the
  // PNG header, before anything is decoded. The file limit holds the largest
  // 8-bit RGBA picture stored uncompressed (rows with their filter bytes in
  // deflate's stored blocks, in 8 KiB IDAT chunks as libpng writes them), about
  // 256.4 MiB, rounded up to whole MiB: 257 MiB.
  static constexpr int MAX_LOAD_SIDE = 8192;
  static constexpr std::uintmax_t MAX_LOAD_BYTES = [] {
    constexpr std::uintmax_t side = MAX_LOAD_SIDE;
    constexpr std::uintmax_t rows = side * (1 + side * 4);
    constexpr std::uintmax_t stream = 2 + rows + 5 * ((rows + 65534) / 65535) + 4;  // zlib header, blocks, check
    constexpr std::uintmax_t file = 8 + 25 + stream + 12 * ((stream + 8191) / 8192) + 12;  // signature, IHDR, IEND
    constexpr std::uintmax_t mib = std::uintmax_t{1} << 20;
    return (file + mib - 1) / mib * mib;
  }();

  // A PNG picture converted to the layer's format with alpha. Reads only a
  // regular file (never waits on a FIFO or a device), and only a PNG within the
  // limits: other formats give no size before they are decoded. Its data must
  // be exactly what its header makes, checked before it is decoded. Prints
  // nothing; throws MediaError naming the file and the reason.
  static Surface load(const std::string& path);
  // A picture over a BGR byte buffer (3 bytes per pixel, rows `pitch` bytes apart).
  // No copy: the buffer must outlive the picture.
  static Surface wrap_bgr(const std::uint8_t* data, int width, int height, int pitch);

  Surface copy() const;
  bool empty() const { return surface_ == nullptr; }
  explicit operator bool() const { return surface_ != nullptr; }

  int width() const;
  int height() const;
  std::pair<int, int> size() const { return {width(), height()}; }
  Rect get_rect() const { return {0, 0, width(), height()}; }
  Rect get_rect_center(double cx, double cy) const;
  Rect get_rect_topleft(double x, double y) const;

  // Writes colour and alpha without blending; a transparent colour erases.
  void fill(Color color);
  void fill(Color color, const Rect& area);
  void set_at(int x, int y, Color color);  // outside the picture: ignored
  Color get_at(int x, int y) const;        // throws ValueError outside

  // Whole-picture alpha, applied on top of the per-pixel alpha when blitting.
  void set_alpha(std::optional<std::uint8_t> alpha);
  std::optional<std::uint8_t> get_alpha() const;

  // A picture sharing the pixels under `area`; ValueError unless `area` lies
  // wholly inside this picture. This picture must outlive the result.
  Surface subsurface(const Rect& area);

  // Copies `src` with its top-left corner at (x, y); clipped to this picture.
  void blit(const Surface& src, int x, int y, BlendMode mode = BlendMode::Alpha);
  void blit(const Surface& src, int x, int y, const Rect& src_area,
            BlendMode mode = BlendMode::Alpha);

  // Direct access to 32-bit pixels (ARGB8888), for tight loops. Rows are
  // pitch_pixels() apart. Not valid on a wrapped BGR picture.
  std::uint32_t* pixels();
  const std::uint32_t* pixels() const;
  int pitch_pixels() const;

  // For the layer's own code.
  SDL_Surface* native() const { return surface_; }
  static Surface adopt(SDL_Surface* surface);  // takes ownership

 private:
  SDL_Surface* surface_ = nullptr;
};

}  // namespace media
