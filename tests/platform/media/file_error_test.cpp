// Every loader names the file and the reason when it cannot read it, and takes
// only a regular file of bounded size, found out without waiting on it.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "media/font.h"
#include "media/sound.h"
#include "media/surface.h"
#include "media_fixture.h"

namespace fs = std::filesystem;

namespace {

class FileErrorTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    media::mixer::init(44100, -16, 2, 512);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder.png");
    std::ofstream(dir_ / "empty.png");
    std::ofstream(dir_ / "locked.png") << "bytes nobody may read";
    fs::permissions(dir_ / "locked.png", fs::perms::none);
    // Opening either the usual way waits for a writer for ever, or reads for ever.
    if (::mkfifo((dir_ / "fifo.png").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    fs::create_symlink("/dev/zero", dir_ / "zero.png");
  }
  void TearDown() override {
    fs::remove_all(dir_);
    MediaTest::TearDown();
  }
  // Whether permissions stop this user at all (they do not stop root).
  bool permissions_apply() const {
    std::FILE* f = std::fopen((dir_ / "locked.png").c_str(), "rb");
    if (f) std::fclose(f);
    return f == nullptr && errno == EACCES;
  }
  // One folder per process: ctest runs each case in its own process, in
  // parallel, and one case's set-up must not remove another's files.
  const fs::path dir_ = fs::temp_directory_path() / ("wobblix_file_errors_" + std::to_string(::getpid()));
};

}  // namespace

TEST_F(FileErrorTest, MessageNamesTheCallTheFileAndTheReason) {
  const struct {
    const char* loader;
    const char* call;
    std::uintmax_t limit;
    std::function<void(const std::string&)> load;
  } loaders[] = {
      {"picture", "IMG_Load", media::Surface::MAX_LOAD_BYTES, [](const std::string& p) { media::Surface::load(p); }},
      {"sound", "Mix_LoadWAV", media::Sound::MAX_FILE_BYTES, [](const std::string& p) { media::Sound s(p); }},
      {"font", "TTF_OpenFont", media::Font::MAX_FILE_BYTES, [](const std::string& p) { media::Font f(p, 12); }},
  };
  for (const auto& l : loaders) {
    // Sparse: one byte over the limit costs no disk and must not be read.
    const fs::path huge = dir_ / (std::string(l.loader) + ".huge");
    { std::ofstream create(huge); }
    fs::resize_file(huge, l.limit + 1);
    const std::string too_large =
        "too large (" + std::to_string(l.limit + 1) + " bytes, at most " + std::to_string(l.limit) + ")";
    const struct {
      std::string file;
      std::string reason;
    } files[] = {
        {"missing.png", "No such file or directory"},
        {"folder.png", "Is a directory"},
        {"locked.png", "Permission denied"},
        {"fifo.png", "not a regular file"},
        {"zero.png", "not a regular file"},
        {"empty.png", "the file is empty"},
        {huge.filename().string(), too_large},
    };
    for (const auto& f : files) {
      if (f.file == "locked.png" && !permissions_apply()) continue;
      const std::string path = (dir_ / f.file).string();
      const std::string want = std::string(l.call) + "(" + path + "): " + f.reason;
      try {
        l.load(path);
        ADD_FAILURE() << l.loader << " " << f.file << ": no error";
      } catch (const media::MediaError& e) {
        EXPECT_EQ(e.what(), want) << l.loader;
      }
    }
  }
}

TEST_F(FileErrorTest, UnreadableSoundIsASoundLoadError) {
  EXPECT_THROW(media::Sound((dir_ / "missing.mp3").string()), media::SoundLoadError);
}
