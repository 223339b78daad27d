#pragma once
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "error_trace.h"
#include "media/sound.h"
#include "media/surface.h"
#include "turned_picture_cache.h"

// Files the game cannot use, found at start-up: one line per file, naming it
// and saying why.
class AssetError : public TracedError {
 public:
  explicit AssetError(std::vector<std::string> failures);
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::vector<std::string> failures_;
};

// Runs every check (an empty one is skipped), also after one has failed, then
// throws one AssetError naming the files of them all.
void run_file_checks(std::initializer_list<std::function<void()>> checks);

using SharedPicture = std::shared_ptr<const media::Surface>;

// Pictures and sounds read and decoded once, at start-up, with the scaled and
// turned copies the sprites draw. Sprites take their own copy or
// their own sound handle from here, so a spawn decodes and scales nothing.
// Names go through get_asset_path, so a picture is held per folder it came from.
class AssetStore {
 public:
  // The game's one store. Never destroyed: sounds held in it must not outlive
  // the media layer during exit, so clean-up clears it instead.
  static AssetStore& shared();

  // Reads and decodes every listed file, all of them even after a failure, then
  // throws AssetError naming each file that is missing, not a regular file,
  // unreadable, broken, in another format or too large (the media layer's limits).
  void load(const std::vector<std::string>& pictures, const std::vector<std::string>& sounds);

  // The decoded picture. One the store does not hold yet is decoded now (tools
  // and tests that skip load_real_assets); its failure is thrown as it comes.
  SharedPicture picture(const std::string& name);
  // `source` scaled to width x height, smoothly or plainly; made once per size.
  SharedPicture smoothscaled(const SharedPicture& source, int width, int height);
  SharedPicture scaled(const SharedPicture& source, int width, int height);
  // A sound handle of its own on the decoded samples of `name`.
  media::Sound sound(const std::string& name);
  TurnedPictureCache& turned_pictures() { return turned_; }

  // Drops everything; pictures and sounds already handed out live on.
  void clear();

  // What the store has done so far, for tests and benchmarks.
  std::size_t files_decoded() const { return files_decoded_; }
  std::size_t copies_made() const { return copies_made_; }

 private:
  struct Copy {
    SharedPicture source;  // keeps the key's address from being reused
    SharedPicture copy;
  };
  using CopyKey = std::tuple<const media::Surface*, int, int, bool>;

  SharedPicture resized(const SharedPicture& source, int width, int height, bool smooth);
  // What the store holds for a file, read and decoded now when it holds nothing.
  const SharedPicture& held_picture(const std::string& path);
  const media::Sound& held_sound(const std::string& path);

  std::map<std::string, SharedPicture> pictures_;
  std::map<std::string, media::Sound> sounds_;
  std::map<CopyKey, Copy> copies_;
  TurnedPictureCache turned_;
  std::size_t files_decoded_ = 0;
  std::size_t copies_made_ = 0;
};
