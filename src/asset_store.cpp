#include "asset_store.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <utility>

#include "media/error.h"
#include "media/transform.h"
#include "utils.h"

namespace {

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string too_large(const std::string& path, std::uint32_t width, std::uint32_t height) {
  return path + ": the picture is " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels, more than " + std::to_string(AssetStore::MAX_PICTURE_SIDE) + " on a side";
}

// Refuses a PNG whose header claims a side over the limit, so that it is never
// decoded. Anything else (no file, another format) is left to the decoder,
// which names the problem itself.
void check_png_header(const std::string& path) {
  std::array<unsigned char, 24> head{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return;
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) return;
  if (!std::equal(head.begin() + 12, head.begin() + 16, "IHDR")) return;
  const auto big_endian = [&](std::size_t at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
           (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
  };
  const std::uint32_t width = big_endian(16);
  const std::uint32_t height = big_endian(20);
  const auto limit = static_cast<std::uint32_t>(AssetStore::MAX_PICTURE_SIDE);
  if (width > limit || height > limit) throw AssetError({too_large(path, width, height)});
}

}  // namespace

AssetError::AssetError(std::vector<std::string> failures)
    : TracedError(join_lines(failures)), failures_(std::move(failures)) {}

AssetStore& AssetStore::shared() {
  static auto* const store = new AssetStore();
  return *store;
}

SharedPicture AssetStore::decode_picture(const std::string& path) {
  check_png_header(path);
  auto decoded = std::make_shared<const media::Surface>(media::Surface::load(path));
  ++files_decoded_;
  // Other formats carry no header we read; refuse them once decoded instead.
  if (decoded->width() > MAX_PICTURE_SIDE || decoded->height() > MAX_PICTURE_SIDE) {
    throw AssetError({too_large(path, static_cast<std::uint32_t>(decoded->width()),
                                static_cast<std::uint32_t>(decoded->height()))});
  }
  return decoded;
}

void AssetStore::load(const std::vector<std::string>& pictures, const std::vector<std::string>& sounds) {
  std::vector<std::string> failures;
  for (const auto& name : pictures) {
    const std::string path = get_asset_path(name);
    try {
      held_picture(path);
    } catch (const AssetError& e) {
      failures.insert(failures.end(), e.failures().begin(), e.failures().end());
    } catch (const std::exception& e) {
      failures.push_back(path + ": " + e.what());
    }
  }
  for (const auto& name : sounds) {
    const std::string path = get_asset_path(name);
    try {
      held_sound(path);
    } catch (const std::exception& e) {
      failures.push_back(path + ": " + e.what());
    }
  }
  if (!failures.empty()) throw AssetError(std::move(failures));
}

const SharedPicture& AssetStore::held_picture(const std::string& path) {
  auto found = pictures_.find(path);
  if (found == pictures_.end()) found = pictures_.emplace(path, decode_picture(path)).first;
  return found->second;
}

const media::Sound& AssetStore::held_sound(const std::string& path) {
  auto found = sounds_.find(path);
  if (found == sounds_.end()) {
    found = sounds_.emplace(path, media::Sound(path)).first;
    ++files_decoded_;
  }
  return found->second;
}

SharedPicture AssetStore::picture(const std::string& name) { return held_picture(get_asset_path(name)); }

media::Sound AssetStore::sound(const std::string& name) { return held_sound(get_asset_path(name)).share(); }

SharedPicture AssetStore::smoothscaled(const SharedPicture& source, int width, int height) {
  return resized(source, width, height, true);
}

SharedPicture AssetStore::scaled(const SharedPicture& source, int width, int height) {
  return resized(source, width, height, false);
}

SharedPicture AssetStore::resized(const SharedPicture& source, int width, int height, bool smooth) {
  const CopyKey key{source.get(), width, height, smooth};
  auto found = copies_.find(key);
  if (found == copies_.end()) {
    auto copy = std::make_shared<const media::Surface>(
        smooth ? media::transform::smoothscale(*source, width, height)
               : media::transform::scale(*source, width, height));
    ++copies_made_;
    found = copies_.emplace(key, Copy{source, std::move(copy)}).first;
  }
  return found->second.copy;
}

void AssetStore::clear() {
  turned_.clear();
  copies_.clear();
  sounds_.clear();
  pictures_.clear();
}
