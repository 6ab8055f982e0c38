// The lesson download: brings the content store up to date with the content
// service, new and changed files only, and reports its progress meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>

#include "core/json.h"
#include "content/content_store.h"
#include "content/file_list.h"
#include "content/service_call.h"

namespace lumevo {

struct DownloadProgress {
  bool running = false;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t bytes = 0;
  std::uint64_t bytes_total = 0;
};

inline constexpr std::string_view kLessonNotDownloaded =
    "A lesson could not be downloaded. Try again.";
inline constexpr std::string_view kLessonDamaged = "A lesson arrived damaged. Try again.";
inline constexpr std::string_view kNoLessonFolder = "No folder for the lessons.";
inline constexpr std::string_view kNoRoomForLessons =
    "There is not enough free space on this computer for the lessons.";

class LessonDownload {
 public:
  LessonDownload(ContentStore& store, const ServiceClient& service,
                 ListTrust trust = ListTrust::configured());

  // The content_sync answer. Only one runs at a time; a second call while
  // one runs answers busy at once. A stop request ends the run between files
  // and inside a transfer, answering cancelled with no index written; the
  // files stored so far stay for the next run.
  OrderedJson sync(std::stop_token stop = {});

  // The content_progress answer.
  OrderedJson progress_answer() const;
  DownloadProgress progress() const;

 private:
  OrderedJson run(const std::stop_token& stop);

  ContentStore& store_;
  const ServiceClient& service_;
  const ListTrust trust_;
  std::atomic<bool> syncing_{false};
  mutable std::mutex progress_mutex_;
  DownloadProgress progress_;
};

}  // namespace lumevo
