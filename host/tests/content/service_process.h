// lumevo-service as a child process serving a lessons folder on a free
// loopback port, from the moment it says where it listens until destruction.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace lumevo::testing {

class ServiceProcess {
 public:
  // `sign_key`, when given, is passed as --sign-key.
  ServiceProcess(const char* binary, const std::filesystem::path& lessons,
                 const std::filesystem::path& sign_key = {}) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      if (sign_key.empty()) {
        ::execl(binary, binary, "--lessons", lessons.c_str(), "--port", "0",
                static_cast<char*>(nullptr));
      } else {
        ::execl(binary, binary, "--lessons", lessons.c_str(), "--port", "0", "--sign-key",
                sign_key.c_str(), static_cast<char*>(nullptr));
      }
      ::_exit(127);
    }
    ::close(out[1]);
    // Reading the line is the wait: the service prints it once its port is open.
    FILE* stream = ::fdopen(out[0], "r");
    char line[256] = {};
    const std::string prefix = "listening on ";
    while (std::fgets(line, sizeof line, stream) != nullptr) {
      std::string text(line);
      if (text.rfind(prefix, 0) == 0) {
        base_ = text.substr(prefix.size());
        while (!base_.empty() && (base_.back() == '\n' || base_.back() == '\r')) base_.pop_back();
        break;
      }
    }
    std::fclose(stream);
  }
  ~ServiceProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Empty when the service did not start.
  const std::string& base() const { return base_; }

 private:
  pid_t pid_ = -1;
  std::string base_;
};

}  // namespace lumevo::testing
