#include "platform/os_name.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace lumevo {
namespace {

TEST(PlatformOsName, ProductAndBuildFromOsRelease) {
  struct Case {
    const char* os_release;
    const char* kernel;
    const char* expected;
  };
  const Case cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian "
       "GNU/Linux\"\nVERSION_ID=\"12\"\n",
       "6.1.0-18-amd64", "Debian GNU/Linux 12 (6.1.0-18-amd64)"},
      {"NAME=Fedora\nVERSION_ID=40\n", "6.8.5", "Fedora 40 (6.8.5)"},
      {"# comment\nNAME='Arch Linux'\n", "6.9.1-arch1", "Arch Linux (6.9.1-arch1)"},
      {"PRETTY_NAME=\"Ubuntu 24.04 LTS\"\n", "", "Ubuntu 24.04 LTS"},
      {"PRETTY_NAME=\"\"\nNAME=\"Say \\\"hi\\\"\"\n", "5.0", "Say \"hi\" (5.0)"},
      {"", "6.1", "Linux (6.1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os_release);
    testing::TempDir dir;
    dir.write("os-release", c.os_release);
    EXPECT_EQ(os_name_from(dir.path() / "os-release", c.kernel), c.expected);
  }
}

TEST(PlatformOsName, LinuxWhenNothingCanBeRead) {
  testing::TempDir dir;
  EXPECT_EQ(os_name_from(dir.path() / "missing", "6.1"), "linux");
  EXPECT_FALSE(os_name().empty());
}

}  // namespace
}  // namespace lumevo
