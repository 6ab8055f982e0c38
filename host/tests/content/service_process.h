// Servers the content tests start as child processes: lumevo-service serving a
// lessons folder, or any other server that prints where it listens, on a free
// loopback port, from the moment it says where until destruction. And the
// developer's minisign keys, made by the minisign tool.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace lumevo::testing {

// A child process whose standard output says where it listens: the text
// after `marker` on the first line that holds it.
class ListeningProcess {
 public:
  ListeningProcess(const std::vector<std::string>& argv, const std::string& marker) {
    int out[2];
    if (argv.empty() || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> args;
      for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // Reading the line is the wait: the server prints it once its port is open.
    FILE* stream = ::fdopen(out[0], "r");
    char line[256] = {};
    while (std::fgets(line, sizeof line, stream) != nullptr) {
      std::string text(line);
      const auto at = text.find(marker);
      if (at == std::string::npos) continue;
      where_ = text.substr(at + marker.size());
      while (!where_.empty() && (where_.back() == '\n' || where_.back() == '\r')) where_.pop_back();
      break;
    }
    std::fclose(stream);
  }
  ~ListeningProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ListeningProcess(const ListeningProcess&) = delete;
  ListeningProcess& operator=(const ListeningProcess&) = delete;

  // Empty when the server did not start.
  const std::string& where() const { return where_; }

 private:
  pid_t pid_ = -1;
  std::string where_;
};

class ServiceProcess {
 public:
  // `sign_key`, when given, is passed as --sign-key.
  ServiceProcess(const char* binary, const std::filesystem::path& lessons,
                 const std::filesystem::path& sign_key = {})
      : process_(arguments(binary, lessons, sign_key), "listening on ") {}

  // Empty when the service did not start.
  const std::string& base() const { return process_.where(); }

 private:
  static std::vector<std::string> arguments(const char* binary,
                                            const std::filesystem::path& lessons,
                                            const std::filesystem::path& sign_key) {
    std::vector<std::string> argv{binary, "--lessons", lessons.string(), "--port", "0"};
    if (!sign_key.empty()) argv.insert(argv.end(), {"--sign-key", sign_key.string()});
    return argv;
  }

  ListeningProcess process_;
};

// The developer's key pair and another, made by `minisign -G` in a folder of
// their own: dev.key/dev.pub and other.key/other.pub.
class DeveloperKeys {
 public:
  static bool tool_installed() { return std::system("minisign -v >/dev/null 2>&1") == 0; }

  bool make() const {
    return run("minisign -G -W -p dev.pub -s dev.key >/dev/null") == 0 &&
           run("minisign -G -W -p other.pub -s other.key >/dev/null") == 0;
  }
  int run(const std::string& command) const {
    return std::system(("cd " + dir_.path().string() + " && " + command).c_str());
  }
  // The key line of a minisign.pub: its second line.
  std::string key_line(const char* name) const {
    auto text = *read_file(dir_.path() / name);
    text = text.substr(text.find('\n') + 1);
    return text.substr(0, text.find('\n'));
  }
  std::filesystem::path path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

}  // namespace lumevo::testing
