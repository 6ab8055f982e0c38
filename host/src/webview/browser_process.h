// Starting the browser: its command line, its profile, and the process itself
// in a group of its own that never outlives the host.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "webview/webview.h"

namespace lumevo::webview {

// Every flag the browser starts with, the first window's page last.
std::vector<std::string> browser_arguments(const Options& options,
                                           const std::filesystem::path& profile_dir,
                                           const std::string& first_url);

// Turns off the browser's password and autofill prompts in the profile,
// keeping whatever else the profile's preferences hold.
Result<void> write_profile_preferences(const std::filesystem::path& profile_dir);

// The profile folder, held with flock for as long as this object lives. When
// another Lumevo holds the wanted one, a temporary profile is used instead and
// removed again at the end.
class ProfileLock {
 public:
  static Result<std::unique_ptr<ProfileLock>> acquire(const std::filesystem::path& wanted);
  ~ProfileLock();
  const std::filesystem::path& dir() const { return dir_; }
  bool temporary() const { return temporary_; }

 private:
  ProfileLock() = default;
  std::filesystem::path dir_;
  int fd_ = -1;
  bool temporary_ = false;
};

class BrowserProcess {
 public:
  // The pipe ends are ours to hand to a transport: we write to `to_browser`
  // (its fd 3) and read `from_browser` (its fd 4).
  static Result<std::unique_ptr<BrowserProcess>> spawn(const std::filesystem::path& browser,
                                                       const std::vector<std::string>& args);
  ~BrowserProcess();

  int take_to_browser_fd();
  int take_from_browser_fd();
  pid_t pid() const { return pid_; }

  // The last lines the browser printed, for the error when it fails.
  std::string output_tail();
  // Waits up to `grace` for the browser to end by itself, then kills its whole
  // process group and reads the rest of what it printed. Idempotent.
  void stop(std::chrono::milliseconds grace);
  bool exited();

 private:
  BrowserProcess() = default;
  void drain_output(int fd);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int to_browser_ = -1;
  int from_browser_ = -1;
  // Helpers the browser started may keep its output open after it has gone;
  // stop() tells the output reader to finish with what is there.
  int output_done_[2] = {-1, -1};
  std::thread output_reader_;
  std::mutex output_mutex_;
  std::string output_;
};

}  // namespace lumevo::webview
