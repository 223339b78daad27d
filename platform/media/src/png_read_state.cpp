/*
 * Owns libpng's read and info structures over bytes in memory, with handlers that read from an
 * Input cursor, drop warnings and keep an error's text before jumping back. Input lives on the
 * heap, so the pointer libpng holds stays valid when the state moves; moving hands over all three
 * pointers.
 */
#include "png_read_state.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "media/error.h"

namespace media::detail {
namespace {

// libpng calls these from C frames: no C++ object may be alive across the jump.
void on_error(png_structp png, png_const_charp message) {
  auto* input = static_cast<PngReadState::Input*>(png_get_error_ptr(png));
  // snprintf truncates long messages to fit the 200-byte buffer.
  std::snprintf(input->error, sizeof input->error, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, std::size_t size) {
  auto* input = static_cast<PngReadState::Input*>(png_get_io_ptr(png));
  // Comparing against size - at avoids overflow; a short read becomes a libpng error with this
  // text.
  if (size > input->size - input->at) png_error(png, "the picture is cut short");
  std::memcpy(out, input->data + input->at, size);
  input->at += size;
}

}  // namespace

PngReadState::PngReadState(const std::vector<std::uint8_t>& bytes, const std::string& call)
    : input_(new Input{bytes.data(), bytes.size(), 0, {}}) {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, input_.get(), on_error, on_warning);
  if (!png_) throw MediaError(call + ": png_create_read_struct failed");
  info_ = png_create_info_struct(png_);
  if (!info_) {
    // The constructor is throwing, so the destructor will not run; the read struct is freed here.
    png_destroy_read_struct(&png_, nullptr, nullptr);
    throw MediaError(call + ": png_create_info_struct failed");
  }
  png_set_read_fn(png_, input_.get(), on_read);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
  // The data check has inflated the stream and verified its checksum already.
  png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
}

PngReadState::~PngReadState() {
  if (png_) png_destroy_read_struct(&png_, &info_, nullptr);
}

PngReadState::PngReadState(PngReadState&& other) noexcept
    : input_(std::move(other.input_)),
      png_(std::exchange(other.png_, nullptr)),
      info_(std::exchange(other.info_, nullptr)) {}

PngReadState& PngReadState::operator=(PngReadState&& other) noexcept {
  if (this != &other) {
    // The old structures move into `gone` and are destroyed when the block ends.
    PngReadState gone(std::move(*this));
    input_ = std::move(other.input_);
    png_ = std::exchange(other.png_, nullptr);
    info_ = std::exchange(other.info_, nullptr);
  }
  return *this;
}

}  // namespace media::detail
