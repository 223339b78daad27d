// A file the player may have swapped for anything is refused with its reason,
// the same way whether it is only checked or read, and never waited on.
#include "files/regular_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The byte limit given to both calls. It is kept small so the too-large case needs only kLimit + 1
// = 11 bytes, which is where the 11 and the 10 in its expected reason come from.
constexpr std::uintmax_t kLimit = 10;

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  // One folder per process: ctest runs the cases in parallel.
  const fs::path dir_ = fs::temp_directory_path() / ("wobblix_regular_file_" + std::to_string(::getpid()));
};

}  // namespace

TEST_F(RegularFileTest, CheckAndReadRefuseAlikeWithTheReason) {
  // Each case makes its file only when the loop reaches it. error keeps its empty default for
  // faults the library finds itself rather than ones a system call reports.
  const struct {
    const char* what;
    std::function<std::string()> make;
    files::FileFault fault;
    std::string reason;
    std::error_condition error = {};  // the system's own, so callers can tell faults apart anywhere
  } cases[] = {
      {"missing", [&] { return (dir_ / "missing").string(); }, files::FileFault::cannot_open,
       "No such file or directory", std::errc::no_such_file_or_directory},
      {"a folder", [&] {
         fs::create_directory(dir_ / "folder");
         return (dir_ / "folder").string();
       }, files::FileFault::directory, "Is a directory"},
      {"a FIFO, which would wait for a writer", [&] {
         // Opening a FIFO for reading blocks until a writer appears, so this case also shows that
         // neither call blocks on it.
         if (::mkfifo((dir_ / "fifo").c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
         return (dir_ / "fifo").string();
       }, files::FileFault::not_regular, "not a regular file"},
      {"a device, which never ends", [&] {
         // A symlink to /dev/zero: the calls must follow the link and refuse the character device,
         // which never reaches end of file.
         fs::create_symlink("/dev/zero", dir_ / "zero");
         return (dir_ / "zero").string();
       }, files::FileFault::not_regular, "not a regular file"},
      {"empty", [&] { return write("empty", ""); }, files::FileFault::empty, "the file is empty"},
      {"one byte over", [&] { return write("over", std::string(kLimit + 1, 'x')); }, files::FileFault::too_large,
       "too large (11 bytes, at most 10)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    // The check and the read get the same path, so each fault is compared across both.
    const files::FileCheck check = files::check_regular_file(path, kLimit);
    const files::FileBytes read = files::read_regular_file(path, kLimit);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_EQ(check.reason(), c.reason);
    EXPECT_EQ(read.reason(), c.reason);
    EXPECT_EQ(check.error, c.error);
    EXPECT_EQ(read.error, c.error);
    // A refused read must hand back no bytes at all.
    EXPECT_TRUE(read.bytes.empty());
  }
}

TEST_F(RegularFileTest, UnreadableFileSaysPermissionDenied) {
  const std::string locked = write("locked", "secret");
  fs::permissions(locked, fs::perms::none);
  // Some users, such as root, can read a file whatever its mode bits say. The case is skipped for
  // them because the fault cannot happen.
  if (::access(locked.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads files whatever their mode";
  const files::FileBytes read = files::read_regular_file(locked, kLimit);
  EXPECT_EQ(read.fault, files::FileFault::cannot_open);
  EXPECT_EQ(read.error, std::errc::permission_denied);
  EXPECT_EQ(read.reason(), "Permission denied");
}

TEST_F(RegularFileTest, FilesFromOneByteToTheLimitAreReadWhole) {
  // The smallest non-empty file and one exactly at the limit. The second is made of bytes with the
  // high bit set, so the contents must come back byte for byte.
  for (const std::string& content : {std::string("x"), std::string(kLimit, '\x80')}) {
    // Both passes use the same name; the write truncates, so the second file replaces the first.
    const std::string path = write("ok", content);
    const files::FileCheck check = files::check_regular_file(path, kLimit);
    EXPECT_TRUE(check) << check.reason();
    EXPECT_EQ(check.size, content.size());
    const files::FileBytes read = files::read_regular_file(path, kLimit);
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(read.size, content.size());
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), content);
  }
}
