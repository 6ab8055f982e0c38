#include "common/config.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumevo {

TEST(Config, ServiceBasesComeFromTheEnvironmentTrimmed) {
  ::setenv("LUMEVO_SERVICE_BASES", " http://127.0.0.1:8080/ ,, https://backup.example/", 1);
  EXPECT_EQ(config::service_bases(),
            (std::vector<std::string>{"http://127.0.0.1:8080", "https://backup.example"}));
  ::unsetenv("LUMEVO_SERVICE_BASES");
  auto defaults = config::service_bases();
  ASSERT_EQ(defaults.size(), 2u);
  EXPECT_EQ(defaults[0].rfind("https://", 0), 0u);
}

}  // namespace lumevo

#include "common/data_folder.h"

namespace lumevo {

TEST(DataFolder, FollowsTheSettingThenTheUsersDataHome) {
  ::setenv("LUMEVO_DATA_DIR", "/tmp/lumevo-x", 1);
  EXPECT_EQ(resolve_data_folder(), std::filesystem::path("/tmp/lumevo-x"));
  ::setenv("LUMEVO_DATA_DIR", "/tmp/\xff\xfe", 1);  // not Unicode: ignored
  ::setenv("XDG_DATA_HOME", "/home/t/.data", 1);
  EXPECT_EQ(resolve_data_folder(), std::filesystem::path("/home/t/.data/com.orvanta.lumevo"));
  ::unsetenv("LUMEVO_DATA_DIR");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/t", 1);
  EXPECT_EQ(resolve_data_folder(), std::filesystem::path("/home/t/.local/share/com.orvanta.lumevo"));
}

}  // namespace lumevo
