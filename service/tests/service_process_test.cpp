// The lumevo-service executable as scripts and the app's tests start it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "temp_folder.h"

extern char** environ;

namespace lumevo::service {
namespace {

using test_support::TempFolder;

// A started service with its standard output and error as line readers.
class Process {
 public:
  explicit Process(std::vector<std::string> args) {
    args.insert(args.begin(), LUMEVO_SERVICE_EXE);
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = ::fdopen(out[0], "r");
    err_ = ::fdopen(err[0], "r");
  }
  ~Process() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    std::fclose(out_);
    std::fclose(err_);
  }

  bool started() const { return pid_ > 0; }
  void signal(int sig) const { ::kill(pid_, sig); }

  // The next line without its line feed; empty at end of output.
  static std::string line(std::FILE* from) {
    char buffer[1024];
    if (std::fgets(buffer, sizeof buffer, from) == nullptr) return {};
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  std::string out_line() { return line(out_); }
  std::string err_line() { return line(err_); }
  // Reads the log until a line holds `needle`; false when the log ended first.
  bool log_until(std::string_view needle) {
    for (std::string text = line(err_); !text.empty(); text = line(err_)) {
      if (text.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  // The exit code, or -1 when the process did not exit normally.
  int wait() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

TEST(ServiceProcess, AnnouncesItsPortServesAndStopsCleanly) {
  for (int stop_signal : {SIGTERM, SIGINT}) {
    TempFolder lessons;
    lessons.write("manifest.json", R"({"version": "1", "load": {"index": [], "audience": []}})");
    const std::filesystem::path deck = lessons.write("subjects/a/decks/a.js", "abc");
    Process service({"--lessons", lessons.path().string(), "--port", "0"});
    ASSERT_TRUE(service.started());

    const std::string announce = service.out_line();
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(announce.rfind(prefix, 0), 0u) << announce;
    const int port = std::stoi(announce.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    auto res =
        client.Post("/api/app/content", R"({"version":"0.5.8","os":"Linux"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(service.log_until("POST /api/app/content 200"));

    // Edits wait for a rescan: a new file, and an edit that keeps size and
    // time, which only a full rehash can see.
    const auto mtime = std::filesystem::last_write_time(deck);
    lessons.write("subjects/a/decks/a.js", "xyz");
    std::filesystem::last_write_time(deck, mtime);
    lessons.write("subjects/a/decks/b.js", "abc");
    res = client.Post("/api/app/content", "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("subjects/a/decks/b.js"), std::string::npos) << res->body;

    service.signal(SIGHUP);
    ASSERT_TRUE(service.log_until("rescanned on SIGHUP: 2 files"));
    res = client.Post("/api/app/content", "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("3608bca1e44ea6c4d268eb6db02260269892c0b42b86bbf1e77a6fa16c3c9282"),
              std::string::npos)
        << res->body;
    EXPECT_NE(res->body.find("subjects/a/decks/b.js"), std::string::npos) << res->body;

    service.signal(stop_signal);
    EXPECT_EQ(service.wait(), 0);
  }
}

TEST(ServiceProcess, RefusesToStartWithoutAUsableFolderOrPort) {
  TempFolder lessons;
  const std::string folder = lessons.path().string();
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{}, 2},
      {{"--lessons", folder}, 2},
      {{"--port", "0"}, 2},
      {{"--lessons", folder, "--port", "http"}, 2},
      {{"--lessons", folder, "--port", "70000"}, 2},
      {{"--lessons", folder, "--port", "0", "--verbose"}, 2},
      {{"--lessons", folder, "--port", "0", "--rescan", "-1"}, 2},
      {{"--lessons", folder, "--port", "0", "--rescan", "soon"}, 2},
      {{"--lessons", folder, "--port", "0", "--rescan"}, 2},
      {{"--lessons", folder + "/missing", "--port", "0"}, 1},
      {{"--lessons", folder, "--port", "0", "--limit-address", "-1"}, 2},
      {{"--lessons", folder, "--port", "0", "--limit-daily", "many"}, 2},
      {{"--lessons", folder, "--port", "0", "--limit-daily-pictures", "1.5"}, 2},
      {{"--lessons", folder, "--port", "0", "--data", folder + "/a.db", "--database",
        folder + "/b.db"},
       2},
  };
  for (const Case& c : cases) {
    Process service(c.args);
    ASSERT_TRUE(service.started());
    EXPECT_EQ(service.wait(), c.code) << ::testing::PrintToString(c.args);
  }
}

TEST(ServiceProcess, ADatabaseItCannotReachStopsItWithoutLoggingThePassword) {
  TempFolder lessons;
  // Port 1 on loopback: nothing listens, the connection is refused at once.
  Process service({"--lessons", lessons.path().string(), "--port", "0", "--database",
                   "postgresql://chat:s3cret-Pw@127.0.0.1:1/lumevo"});
  ASSERT_TRUE(service.started());
  std::string log;
  for (std::string text = service.err_line(); !text.empty(); text = service.err_line())
    log += text + "\n";
  EXPECT_EQ(service.wait(), 1);
  EXPECT_NE(log.find("postgresql://chat:***@127.0.0.1:1/lumevo"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret-Pw"), std::string::npos) << log;
}

TEST(ServiceProcess, HelpNamesEveryLimitAndStartsNothing) {
  Process service({"--help"});
  ASSERT_TRUE(service.started());
  std::string help;
  for (std::string text = service.out_line(); !text.empty(); text = service.out_line())
    help += text + "\n";
  EXPECT_EQ(service.wait(), 0);
  for (const char* option :
       {"--limit-address N", "--limit-daily N", "--limit-address-pictures MB",
        "--limit-daily-pictures MB", "--chat-messages N", "--database\n  postgresql://"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace lumevo::service
