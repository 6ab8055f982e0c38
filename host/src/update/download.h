// Downloading a release into a file of the updater's own folder, with the
// progress the launch page polls. The file holds exactly what the server
// said it would send, or the call fails and the file is gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/result.h"

namespace lumevo::update {

// The download's progress, read from the event loop while a worker thread
// downloads: `done` bytes received, `total` the answer's Content-Length (0
// when it gave none); both 0 before a download.
class DownloadProgress {
 public:
  struct Snapshot {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
  };
  void set(std::uint64_t done, std::uint64_t total) {
    std::lock_guard lock(mutex_);
    now_ = {done, total};
  }
  Snapshot get() const {
    std::lock_guard lock(mutex_);
    return now_;
  }

 private:
  mutable std::mutex mutex_;
  Snapshot now_;
};

struct DownloadOptions {
  // A release is some megabytes; anything past this is not one.
  std::uint64_t max_bytes = 512u * 1024 * 1024;
  std::chrono::seconds connect_timeout{20};
  // A download that moves less than 1 KB/s for this long is given up.
  std::chrono::seconds stall_timeout{60};
  // However steadily it moves: 100 MB at 1 Mbit/s is some 14 minutes.
  std::chrono::seconds total_timeout{std::chrono::minutes(40)};
  std::string user_agent = "Lumevo";
};

inline constexpr std::string_view kStoppedForClosing =
    "The update stopped because Lumevo is closing.";

// GETs `url` (checked with check_address first; redirects only to https)
// into `file`, which must not exist yet. Answers the bytes written. Errors:
// "Download request failed with status: <code>", a download cut short, one
// larger than its Content-Length or than max_bytes, no connection, or
// kStoppedForClosing when `stop` was asked for (within about a second).
Result<std::uint64_t> download_to_file(std::string_view url, const std::filesystem::path& file,
                                       DownloadProgress& progress,
                                       const DownloadOptions& options = {},
                                       std::stop_token stop = {});

}  // namespace lumevo::update
