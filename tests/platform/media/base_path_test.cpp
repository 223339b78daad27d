/*
 * Checks that base_path answers before media is initialised, ends with the platform separator and
 * names the same folder as WOBBLIX_BUILD_DIR.
 */
#include "media/base_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "media/life.h"

TEST(BasePathTest, ProgramFolderWithSeparatorEvenBeforeInit) {
  ASSERT_FALSE(media::is_initialized());
  const std::string path = media::base_path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_TRUE(std::filesystem::equivalent(path, WOBBLIX_BUILD_DIR)) << path;
}
