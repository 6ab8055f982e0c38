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
