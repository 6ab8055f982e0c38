#include "main/options.h"

#include <gtest/gtest.h>

namespace lumevo {
namespace {

TEST(StartOptions, ReadsEveryOption) {
  auto o = parse_options({"--headless", "--screens=1600x900,1280x720", "--data-dir=/tmp/d",
                          "--remote-debugging-port=9222", "--pictures=/tmp/p"},
                         true);
  ASSERT_TRUE(o) << o.error().message;
  EXPECT_EQ(o->headless, webview::Headless::Yes);
  ASSERT_EQ(o->screens.size(), 2u);
  EXPECT_EQ(o->screens[1].width, 1280);
  EXPECT_EQ(o->screens[1].height, 720);
  EXPECT_EQ(o->data_dir, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(o->remote_debugging_port, 9222);
  EXPECT_EQ(o->pictures_dir, std::filesystem::path("/tmp/p"));
}

TEST(StartOptions, WithoutADisplayLumevoRunsHeadless) {
  auto without = parse_options({}, false);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->headless, webview::Headless::Yes);
  auto with = parse_options({}, true);
  ASSERT_TRUE(with);
  EXPECT_EQ(with->headless, webview::Headless::No);
  EXPECT_EQ(with->remote_debugging_port, 0);  // closed unless asked
}

TEST(StartOptions, RefusesWhatItCannotUse) {
  for (const char* bad : {"--screens=1600", "--screens=1600x", "--screens=", "--screens=0x0",
                          "--remote-debugging-port=0", "--remote-debugging-port=70000",
                          "--remote-debugging-port=92a", "--data-dir=", "--verbose"})
    EXPECT_FALSE(parse_options({bad}, true)) << bad;
}

}  // namespace
}  // namespace lumevo
