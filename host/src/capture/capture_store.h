// The captures folder: keeping a picture, reading and deleting one by id, and
// the tidy that drops damaged, expired and surplus files. Safe from any thread:
// the loop's list, get and delete and a worker's take never interleave.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_file.h"
#include "core/result.h"

namespace lumevo::capture {

inline constexpr std::string_view kNoSuchCapture = "There is no such capture.";
inline constexpr std::string_view kNoLongerKept = "This capture is no longer kept.";
inline constexpr std::string_view kCannotOpen = "This capture cannot be opened.";
inline constexpr std::string_view kNotReady = "The captures are not ready.";
inline constexpr std::string_view kNotKept = "The capture could not be kept.";

class CaptureStore {
 public:
  // Set by the start-up hook; until then every operation answers kNotReady.
  void set_folder(std::filesystem::path folder);

  // Writes "<id>.cap", making the folder first; then tidies.
  Result<void> keep(const Record& record, std::string_view picture, Clock::time_point now);

  // Reads every ".cap" file, deletes the unreadable, expired and surplus ones,
  // and answers the rest, newest first.
  Result<std::vector<Record>> tidy(Clock::time_point now);

  Result<Opened> get(std::string_view id, Clock::time_point now);
  Result<void> remove(std::string_view id);

 private:
  Result<std::filesystem::path> folder_locked() const;
  Result<std::vector<Record>> tidy_locked(Clock::time_point now);

  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace lumevo::capture
