/*
 * Decodes each picture and sound file once and keeps it in maps keyed by its resolved path, with
 * scaled copies kept in a map keyed by the source's address, size and smoothness. load and
 * run_file_checks collect every failure before throwing a single AssetError, so one run reports
 * all the bad files. picture and sound resolve names through get_asset_path and decode on a miss.
 * files_decoded and copies_made count only real decodes and scalings, never cache hits.
 */
#include "asset_store.h"

#include <utility>

#include "media/transform.h"
#include "utils.h"

namespace {

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  // A separator goes only between lines: {"a", "b"} gives "a\nb", and an empty list gives an empty
  // message.
  for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

AssetError::AssetError(std::vector<std::string> failures)
    : TracedError(join_lines(failures)), failures_(std::move(failures)) {}

void run_file_checks(std::initializer_list<std::function<void()>> checks) {
  std::vector<std::string> failures;
  for (const auto& check : checks) {
    // Calling an empty std::function would throw bad_function_call, so it is skipped instead.
    if (!check) continue;
    try {
      check();
    } catch (const AssetError& e) {
      failures.insert(failures.end(), e.failures().begin(), e.failures().end());
    }
  }
  if (!failures.empty()) throw AssetError(std::move(failures));
}

AssetStore& AssetStore::shared() {
  static auto* const store = new AssetStore();
  return *store;
}

void AssetStore::load(const std::vector<std::string>& pictures, const std::vector<std::string>& sounds) {
  std::vector<std::string> failures;
  for (const auto& name : pictures) {
    const std::string path = get_asset_path(name);
    try {
      held_picture(path);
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
  if (found == pictures_.end()) {
    // The file is decoded before emplace runs, so a throwing load leaves the map unchanged and a
    // later call tries the file again.
    found = pictures_.emplace(path, std::make_shared<const media::Surface>(media::Surface::load(path))).first;
    ++files_decoded_;
  }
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

// share() gives the caller its own handle, and the entry the store holds stays as it was.
media::Sound AssetStore::sound(const std::string& name) { return held_sound(get_asset_path(name)).share(); }

SharedPicture AssetStore::smoothscaled(const SharedPicture& source, int width, int height) {
  return resized(source, width, height, true);
}

SharedPicture AssetStore::scaled(const SharedPicture& source, int width, int height) {
  return resized(source, width, height, false);
}

SharedPicture AssetStore::resized(const SharedPicture& source, int width, int height, bool smooth) {
  // The key holds the source's address, so two equal pictures at different addresses get separate
  // copies. Copy keeps the source alive, so that address cannot be reused by another picture while
  // the entry exists.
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
