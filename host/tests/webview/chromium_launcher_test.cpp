// The browser's command line and profile (shared), and the Linux launcher
// that takes the profile and starts the browser.
#include "webview/chromium_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "core/json.h"
#include "temp_dir.h"
#include "webview/browser_arguments.h"

namespace lumevo::webview {
namespace {

using testing::TempDir;

std::vector<std::string> starting_with(const std::vector<std::string>& args,
                                       const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& a : args)
    if (a.starts_with(prefix)) out.push_back(a);
  return out;
}

TEST(BrowserArguments, AllFeatureListsGoIntoOneFlagEach) {
  Options options;
  options.extra_arguments = {"--disable-features=Extra", "--enable-features=Wanted,Other",
                             "--autoplay-policy=no-user-gesture-required"};
  auto args = browser_arguments(options, "/p", "https://lumevo.localhost/launch.html");
  auto disabled = starting_with(args, "--disable-features=");
  ASSERT_EQ(disabled.size(), 1u);
  for (const char* f :
       {"Translate", "LensOverlay", "msWebOOUI", "msPdfOOUI", "msSmartScreenProtection", "Extra"})
    EXPECT_NE(disabled[0].find(f), std::string::npos) << f;
  auto enabled = starting_with(args, "--enable-features=");
  ASSERT_EQ(enabled.size(), 1u);
  EXPECT_EQ(enabled[0], "--enable-features=NetworkServiceInProcess2,Wanted,Other");
  EXPECT_EQ(starting_with(args, "--autoplay-policy=").size(), 1u);
  EXPECT_EQ(args.back(), "--app=https://lumevo.localhost/launch.html");
  EXPECT_EQ(starting_with(args, "--user-data-dir=")[0], "--user-data-dir=/p");
  EXPECT_EQ(starting_with(args, "--host-resolver-rules=")[0],
            "--host-resolver-rules=MAP * ~NOTFOUND");
  // These override window.open's size and place the windows badly.
  EXPECT_TRUE(starting_with(args, "--window-size").empty());
  EXPECT_TRUE(starting_with(args, "--window-position").empty());
}

TEST(BrowserArguments, HeadedAndHeadlessDiffer) {
  Options headed;
  auto a = browser_arguments(headed, "/p", "u");
  EXPECT_EQ(starting_with(a, "--ozone-platform=x11").size(), 1u);
  EXPECT_TRUE(starting_with(a, "--headless").empty());
  EXPECT_TRUE(starting_with(a, "--remote-debugging-port").empty());

  Options headless;
  headless.headless = Headless::Yes;
  headless.screens = {{1600, 900}, {1280, 720}};
  headless.remote_debugging_port = 9333;
  auto b = browser_arguments(headless, "/p", "u");
  EXPECT_EQ(starting_with(b, "--headless").size(), 1u);
  EXPECT_EQ(starting_with(b, "--screen-info=")[0], "--screen-info={0,0 1600x900}{1600,0 1280x720}");
  EXPECT_EQ(starting_with(b, "--remote-debugging-port=")[0], "--remote-debugging-port=9333");
  EXPECT_EQ(starting_with(b, "--remote-debugging-address=")[0],
            "--remote-debugging-address=127.0.0.1");
  EXPECT_TRUE(starting_with(b, "--ozone-platform").empty());
}

TEST(ProfilePreferences, TurnOffPromptsAndKeepOtherSettings) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Default");
  std::ofstream(dir.path() / "Default" / "Preferences")
      << R"({"browser":{"x":1},"autofill":{"other":true}})";
  ASSERT_TRUE(write_profile_preferences(dir.path()));
  std::ifstream in(dir.path() / "Default" / "Preferences");
  Json prefs = Json::parse(in);
  EXPECT_EQ(prefs["browser"]["x"], 1);
  EXPECT_EQ(prefs["autofill"]["other"], true);
  EXPECT_EQ(prefs["autofill"]["profile_enabled"], false);
  EXPECT_EQ(prefs["autofill"]["credit_card_enabled"], false);
  EXPECT_EQ(prefs["credentials_enable_service"], false);
}

TEST(ProfilePreferences, AProfileThatAlreadyHasThemIsNotWrittenAgain) {
  TempDir dir;
  ASSERT_TRUE(write_profile_preferences(dir.path()));
  auto file = dir.path() / "Default" / "Preferences";
  // As the browser leaves it: its own settings and ours, in its own layout.
  Json prefs = Json::parse(std::ifstream(file));
  prefs["browser"]["x"] = 1;
  std::ofstream(file) << prefs.dump(2);
  auto written = std::filesystem::last_write_time(file);
  std::filesystem::last_write_time(file, written - std::chrono::hours(1));
  ASSERT_TRUE(write_profile_preferences(dir.path()));
  EXPECT_EQ(std::filesystem::last_write_time(file), written - std::chrono::hours(1));
  EXPECT_EQ(Json::parse(std::ifstream(file))["browser"]["x"], 1);
}

TEST(BrowserLauncher, AProfileHeldElsewhereIsRefusedNeverSwappedForAThrowawayOne) {
  TempDir dir;
  auto launcher = make_chromium_launcher("/bin/true");
  auto first = launcher->hold_profile(dir.path() / "browser");
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)->dir(), dir.path() / "browser");

  auto second = launcher->hold_profile(dir.path() / "browser");
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().message.find((dir.path() / "browser").string()), std::string::npos);

  first->reset();
  auto again = launcher->hold_profile(dir.path() / "browser");
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->dir(), dir.path() / "browser");
}

TEST(BrowserLauncher, TheBrowserGetsThePipeFlagAfterItsArgumentsAndThePipeAsFds3And4) {
  // A stand-in browser that says what it was given and echoes one message
  // from fd 3 back on fd 4, as the DevTools pipe does.
  auto launcher = make_chromium_launcher("/bin/sh");
  auto launched =
      launcher->launch({"-c", "echo \"args: $*\" >&2; head -c 6 <&3 >&4", "--user-data-dir=/p"});
  ASSERT_TRUE(launched) << launched.error().message;
  ASSERT_TRUE(launched->transport->write(
      "hello", std::chrono::steady_clock::now() + std::chrono::seconds(10)));
  std::string echoed;
  while (echoed.size() < 6) {
    auto bytes = launched->transport->read();
    ASSERT_TRUE(bytes);
    if (bytes->empty()) break;
    echoed += *bytes;
  }
  EXPECT_EQ(echoed, std::string("hello\0", 6));
  launched->process->stop(std::chrono::seconds(10));
  EXPECT_TRUE(launched->process->exited());
  std::string said = launched->process->output_tail();
  EXPECT_NE(said.find("args: --remote-debugging-pipe"), std::string::npos) << said;
}

TEST(BrowserLauncher, TheBrowsersOutputIsReadToTheEndEvenWhenAHelperKeepsItOpen) {
  TempDir dir;
  auto pid_file = dir.path() / "helper.pid";
  // A helper in a session of its own outlives the browser's process group
  // and still holds the browser's error output.
  auto launched = make_chromium_launcher("/bin/sh")->launch(
      {"-c", "setsid sleep 600 & echo $! > '" + pid_file.string() +
                 "'; echo 'the browser gave up' >&2; exit 3"});
  ASSERT_TRUE(launched) << launched.error().message;
  launched->process->stop(std::chrono::seconds(10));
  EXPECT_TRUE(launched->process->exited());
  EXPECT_NE(launched->process->output_tail().find("the browser gave up"), std::string::npos);
  launched->process.reset();  // returns, rather than waiting for the helper
  pid_t helper = 0;
  std::ifstream(pid_file) >> helper;
  if (helper > 0) ::kill(helper, SIGKILL);
}

}  // namespace
}  // namespace lumevo::webview
