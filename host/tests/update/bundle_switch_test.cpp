// The per-user bundle's links and the watcher that proves a new version
// starts: links switched by rename, old versions pruned to current and
// previous, and a new version that ends before its mark put back by the old
// one, run with small shell scripts standing in for lumevo.
#include "update/bundle_switch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace lumevo::update {
namespace {
namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BundleSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() / ".local" / "lib" / "lumevo";
    fs::create_directories(root_);
  }
  // A version folder whose bin/lumevo is the shell `script`.
  void add_version(const std::string& version, const std::string& script = "exit 0") {
    fs::create_directories(root_ / version / "bin");
    std::ofstream(root_ / version / "VERSION") << version << "\n";
    const fs::path exe = root_ / version / "bin" / "lumevo";
    std::ofstream(exe) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(exe, fs::perms::owner_all);
  }
  // Runs the watcher in a child as lumevo would, the old Lumevo already gone.
  int watch(const std::string& fresh, const std::string& old, const std::string& limit = "20") {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[1]);
      std::_Exit(run_watcher({std::to_string(ends[0]), root_.string(), fresh, old, limit,
                              "0f0f0f0f", "--",
                              "--headless", "--data-dir=" + (dir_.path() / "data").string()}));
    }
    ::close(ends[0]);
    ::close(ends[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testing::TempDir dir_{"lumevo-bundle-switch"};
  fs::path root_;
};

TEST_F(BundleSwitch, LinksSwitchByRenameAndNameTheirVersion) {
  add_version("0.5.8");
  add_version("0.5.9");
  ASSERT_TRUE(switch_link(root_, "current", "0.5.8"));
  EXPECT_EQ(link_version(root_, "current"), "0.5.8");
  ASSERT_TRUE(switch_link(root_, "current", "0.5.9"));
  EXPECT_EQ(link_version(root_, "current"), "0.5.9");
  EXPECT_FALSE(fs::exists(root_ / ".current.new"));
  EXPECT_EQ(link_version(root_, "previous"), "");
  // A link out of the folder is no version of ours.
  fs::create_directory_symlink("/tmp", root_ / "previous");
  EXPECT_EQ(link_version(root_, "previous"), "");
}

TEST_F(BundleSwitch, PruningKeepsCurrentAndPreviousOnly) {
  for (const char* v : {"0.5.6", "0.5.7", "0.5.8", "0.5.9"}) add_version(v);
  fs::create_directories(root_ / ".download-abc123");
  fs::create_directories(root_ / "notes");
  ASSERT_TRUE(switch_link(root_, "current", "0.5.9"));
  ASSERT_TRUE(switch_link(root_, "previous", "0.5.8"));
  prune_versions(root_);
  EXPECT_TRUE(fs::exists(root_ / "0.5.9"));
  EXPECT_TRUE(fs::exists(root_ / "0.5.8"));
  EXPECT_FALSE(fs::exists(root_ / "0.5.7"));
  EXPECT_FALSE(fs::exists(root_ / "0.5.6"));
  EXPECT_FALSE(fs::exists(root_ / ".download-abc123"));
  EXPECT_TRUE(fs::exists(root_ / "notes")) << "only version folders and downloads are ours";
  EXPECT_TRUE(fs::is_symlink(root_ / "current"));
}

TEST_F(BundleSwitch, AStartRemovesWhatStoppedInstallsLeftButNeverAVersionInUse) {
  // 0.5.6 runs (started by its own path), 0.5.9 is current, 0.5.8 previous;
  // 0.5.7 was put back, and an install stopped half way left its folders.
  for (const char* v : {"0.5.6", "0.5.7", "0.5.8", "0.5.9"}) add_version(v);
  ASSERT_TRUE(switch_link(root_, "current", "0.5.9"));
  ASSERT_TRUE(switch_link(root_, "previous", "0.5.8"));
  const char* leftovers[] = {".unpack.a1b2c3", ".incoming.d4e5f6", ".old.g7h8i9"};
  for (const char* name : leftovers) {
    fs::create_directories(root_ / name / "bin");
    std::ofstream(root_ / name / "bin" / "lumevo") << "x";
  }
  fs::create_directory_symlink("0.5.7", root_ / ".current.new");
  fs::create_directories(root_ / "notes");
  const Installation running{InstallKind::Bundle, root_, root_ / "0.5.6"};

  // While install.sh holds its lock, its folders are work under way.
  const int held = ::open((root_ / ".install.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  tidy_at_start(running);
  for (const char* name : leftovers) EXPECT_TRUE(fs::exists(root_ / name)) << name;
  EXPECT_TRUE(fs::exists(root_ / "0.5.7"));
  ::close(held);

  tidy_at_start(running);
  for (const char* name : leftovers) EXPECT_FALSE(fs::exists(root_ / name)) << name;
  EXPECT_FALSE(fs::is_symlink(root_ / ".current.new"));
  EXPECT_FALSE(fs::exists(root_ / "0.5.7")) << "the version put back";
  for (const char* kept : {"0.5.6", "0.5.8", "0.5.9", "notes"})
    EXPECT_TRUE(fs::exists(root_ / kept)) << kept;
  EXPECT_EQ(link_version(root_, "current"), "0.5.9");

  // A `current` that names no folder keeps every version folder.
  ASSERT_TRUE(switch_link(root_, "current", "0.6.0"));
  ASSERT_TRUE(switch_link(root_, "previous", "0.6.0"));
  tidy_at_start(Installation{InstallKind::Bundle, root_, root_ / "0.5.9"});
  for (const char* kept : {"0.5.6", "0.5.8", "0.5.9"}) EXPECT_TRUE(fs::exists(root_ / kept)) << kept;
}

TEST_F(BundleSwitch, RollingBackRestoresTheOldVersionAndRecordsTheFailedOne) {
  add_version("0.5.8");
  add_version("0.5.9");
  ASSERT_TRUE(switch_link(root_, "current", "0.5.9"));
  ASSERT_TRUE(switch_link(root_, "previous", "0.5.8"));
  ASSERT_TRUE(roll_back(root_, "0.5.8", {"0.5.9", "0f0f0f0f"}));
  EXPECT_EQ(link_version(root_, "current"), "0.5.8");
  EXPECT_TRUE(is_refused(root_, {"0.5.9", "0f0f0f0f"}));
  EXPECT_FALSE(is_refused(root_, {"0.5.9", "1e1e1e1e"}));
  EXPECT_FALSE(fs::exists(root_ / "0.5.9"));
  EXPECT_TRUE(fs::exists(root_ / "0.5.8" / "bin" / "lumevo"));

  // Nothing to go back to: the links stay as they are.
  ASSERT_TRUE(switch_link(root_, "current", "0.5.8"));
  EXPECT_FALSE(roll_back(root_, "0.5.4", {"0.5.8", "0f0f0f0f"}));
  EXPECT_EQ(link_version(root_, "current"), "0.5.8");
}

TEST_F(BundleSwitch, WaitingForTheStartTellsMarkEndAndTimeOut) {
  const fs::path mark = dir_.path() / "started";
  struct Case {
    const char* script;
    StartOutcome expected;
  };
  const Case cases[] = {
      {"touch \"$0\"; sleep 30", StartOutcome::Started},
      {"exit 3", StartOutcome::Ended},
      {"touch \"$0\"; exit 0", StartOutcome::Started},  // marked, then ended at once
      {"sleep 30", StartOutcome::TimedOut},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    fs::remove(mark, ec);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", c.script, mark.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    const auto limit = c.expected == StartOutcome::TimedOut ? std::chrono::milliseconds(300)
                                                            : std::chrono::milliseconds(20000);
    EXPECT_EQ(wait_for_start(pid, mark, limit), c.expected) << c.script;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

TEST_F(BundleSwitch, ANewVersionThatMarksItselfStartedStaysAndOldOnesGo) {
  add_version("0.5.7");
  add_version("0.5.8");
  // The new version proves it is up as lumevo does: through the mark it is given.
  add_version("0.5.9", "touch \"$LUMEVO_UPDATE_MARK\"; echo \"$@\" > \"$HOME_OUT\"");
  ::setenv("HOME_OUT", (dir_.path() / "new-args").c_str(), 1);
  ASSERT_TRUE(switch_link(root_, "current", "0.5.9"));
  ASSERT_TRUE(switch_link(root_, "previous", "0.5.8"));
  EXPECT_EQ(watch("0.5.9", "0.5.8"), 0);
  EXPECT_EQ(link_version(root_, "current"), "0.5.9");
  EXPECT_TRUE(fs::exists(root_ / "0.5.8")) << "the version before stays as previous";
  EXPECT_FALSE(fs::exists(root_ / "0.5.7"));
  EXPECT_FALSE(is_refused(root_, {"0.5.9", "0f0f0f0f"}));
  EXPECT_EQ(slurp(dir_.path() / "new-args"),
            "--headless --data-dir=" + (dir_.path() / "data").string() + "\n");
  EXPECT_FALSE(fs::exists(root_ / ".started-0.5.9"));
}

TEST_F(BundleSwitch, ANewVersionThatEndsBeforeItsMarkIsRolledBackAndTheOldOneOpens) {
  add_version("0.5.8", "echo old-opened > \"$HOME_OUT\"; [ -z \"$LUMEVO_UPDATE_MARK\" ]");
  add_version("0.5.9", "exit 1");
  ::setenv("HOME_OUT", (dir_.path() / "old-ran").c_str(), 1);
  ASSERT_TRUE(switch_link(root_, "current", "0.5.9"));
  ASSERT_TRUE(switch_link(root_, "previous", "0.5.8"));
  // The watcher becomes the old version, whose exit code ends it.
  EXPECT_EQ(watch("0.5.9", "0.5.8"), 0) << "the old version ran without a mark to write";
  EXPECT_EQ(slurp(dir_.path() / "old-ran"), "old-opened\n");
  EXPECT_EQ(link_version(root_, "current"), "0.5.8");
  EXPECT_TRUE(is_refused(root_, {"0.5.9", "0f0f0f0f"}));
  EXPECT_FALSE(fs::exists(root_ / "0.5.9"));
}

TEST_F(BundleSwitch, TheWatcherRefusesArgumentsItCannotUse) {
  add_version("0.5.8");
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"3", root_.string(), "0.5.9", "0.5.8", "60", "-"},                   // no "--"
      {"3", root_.string(), "0.5.9", "0.5.8", "60", "--"},                  // no release
      {"x", root_.string(), "0.5.9", "0.5.8", "60", "-", "--"},             // no descriptor
      {"3", root_.string(), "latest", "0.5.8", "60", "-", "--"},            // not a version
      {"3", (root_ / "none").string(), "0.5.9", "0.5.8", "60", "-", "--"},  // no such root
      {"3", root_.string(), "0.5.9", "0.5.8", "0", "-", "--"},              // no time to start
  };
  for (const auto& args : bad) EXPECT_EQ(run_watcher(args), 2);
  EXPECT_EQ(link_version(root_, "current"), "");
}

}  // namespace
}  // namespace lumevo::update
