#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumevo {
namespace {

TEST(PlatformDataFolder, FollowsTheSettingThenTheUsersDataHome) {
  ::setenv("LUMEVO_DATA_DIR", "/tmp/lumevo-x", 1);
  EXPECT_EQ(resolve_data_folder(), std::filesystem::path("/tmp/lumevo-x"));
  ::setenv("LUMEVO_DATA_DIR", "/tmp/\xff\xfe", 1);  // not Unicode: ignored
  ::setenv("XDG_DATA_HOME", "/home/t/.data", 1);
  EXPECT_EQ(resolve_data_folder(), std::filesystem::path("/home/t/.data/com.orvanta.lumevo"));
  ::unsetenv("LUMEVO_DATA_DIR");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/t", 1);
  EXPECT_EQ(resolve_data_folder(),
            std::filesystem::path("/home/t/.local/share/com.orvanta.lumevo"));
}

}  // namespace
}  // namespace lumevo
