#pragma once
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media::detail {

// libpng's read state over bytes in memory, with our own handlers: warnings are
// dropped (the console is the player's) and an error's text is kept for the
// exception before libpng jumps back to the caller's setjmp. Move-only; the
// bytes must outlive it.
class PngReadState {
 public:
  // Throws MediaError "<call>: <the failing libpng call>".
  PngReadState(const std::vector<std::uint8_t>& bytes, const std::string& call);
  ~PngReadState();
  PngReadState(PngReadState&& other) noexcept;
  PngReadState& operator=(PngReadState&& other) noexcept;
  PngReadState(const PngReadState&) = delete;
  PngReadState& operator=(const PngReadState&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }
  // The text of libpng's last error.
  const char* error() const { return input_->error; }

  // What the handlers reach through libpng; on the heap so that it stays put
  // when the state moves.
  struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    char error[200];
  };

 private:
  std::unique_ptr<Input> input_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace media::detail
