#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace lumevo {
namespace {

using lumevo::testing::TempDir;

// Starts the helper on `data` with `args`; `out` receives what it prints.
pid_t start_helper(const std::filesystem::path& data, std::vector<std::string> args, int* out) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  std::vector<std::string> all = {INSTANCE_HELPER, data.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], 1);
    ::execv(INSTANCE_HELPER, argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  *out = ends[0];
  return pid;
}

std::string read_line(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

int exit_code(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, ALaterStartHandsItsCommandLineToTheFirstAndEndsWithZero) {
  TempDir dir;
  std::promise<std::vector<std::string>> handed;
  auto first = claim_instance(dir.path(), {}, [&](std::vector<std::string> args) {
    handed.set_value(std::move(args));
  });
  ASSERT_TRUE(first);
  ASSERT_TRUE(*first);

  int out = -1;
  const pid_t second = start_helper(dir.path(), {"--headless", "a b"}, &out);
  ASSERT_GT(second, 0);
  EXPECT_EQ(exit_code(second), 0);
  ::close(out);
  auto got = handed.get_future();
  ASSERT_EQ(got.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(got.get(), (std::vector<std::string>{"--headless", "a b"}));
}

TEST(SingleInstance, TheLockOfALumevoThatWasKilledIsTakenOver) {
  TempDir dir;
  int out = -1;
  const pid_t crashed = start_helper(dir.path(), {}, &out);
  ASSERT_GT(crashed, 0);
  ASSERT_EQ(read_line(out), "held");
  ::close(out);
  ::kill(crashed, SIGKILL);
  exit_code(crashed);
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "lumevo.sock"));

  std::promise<void> reached;
  auto next = claim_instance(dir.path(), {}, [&](std::vector<std::string>) { reached.set_value(); },
                             std::chrono::seconds(2));
  ASSERT_TRUE(next) << next.error().message;
  ASSERT_TRUE(*next);
  // Its socket answers now, not the dead one's.
  const pid_t later = start_helper(dir.path(), {"x"}, &out);
  EXPECT_EQ(exit_code(later), 0);
  ::close(out);
  EXPECT_EQ(reached.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
}  // namespace lumevo
