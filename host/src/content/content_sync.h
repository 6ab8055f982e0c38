// The lesson download: brings the content store up to date with the content
// service, new and changed files only, and reports its progress meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <unordered_set>
#include <vector>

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
inline constexpr std::string_view kOlderLessons =
    "These lessons are older than the ones already on this computer, so nothing was changed.";
inline constexpr std::string_view kNotALessonFolder =
    "This folder has no Lumevo lessons in it. Choose the folder that holds lessons.json.";
inline constexpr std::string_view kFolderDamaged =
    "The lessons in this folder could not be checked, so nothing was added. Copy the folder "
    "again and try once more.";

class LessonDownload {
 public:
  LessonDownload(ContentStore& store, const ServiceClient& service,
                 ListTrust trust = ListTrust::configured());

  // The content_sync answer. Only one runs at a time; a second call while
  // one runs answers busy at once. A stop request ends the run between files
  // and inside a transfer, answering cancelled with no index written; the
  // files stored so far stay for the next run.
  OrderedJson sync(std::stop_token stop = {});

  // content_import: the lessons of a published folder (lessons.json and
  // files/<sha256>, as `lumevo-service publish` writes it) from a USB drive
  // or any folder. The list must verify like a downloaded one, and every file
  // needed is copied and checked before any of them is kept, so a folder with
  // one wrong file changes nothing. Answers as sync() does; shares its busy flag.
  OrderedJson import_folder(const std::filesystem::path& folder);

  // The content_progress answer.
  OrderedJson progress_answer() const;
  DownloadProgress progress() const;

 private:
  struct Wanted {
    std::vector<const ListedFile*> files;  // not on this computer yet, in list order
    std::uint64_t bytes = 0;
    std::unordered_set<std::string_view> held_digests;  // named by the index held now
  };

  // Runs `body` as the only sync or import in the process; busy otherwise.
  template <typename Body>
  OrderedJson alone(Body body);
  OrderedJson run(const std::stop_token& stop);
  OrderedJson import_run(const std::filesystem::path& folder);
  // The refusal of a list that must not be used (not trusted, a digest that
  // is not one, older than the newest taken), or nothing.
  std::optional<OrderedJson> check_list(const Json& list, const std::vector<ListedFile>& listed,
                                        std::string_view base) const;
  Wanted wanted_files(const std::vector<ListedFile>& listed,
                      const std::shared_ptr<const ContentIndex>& held) const;
  // Sets the progress going and opens the files folder: no batch when
  // nothing is wanted.
  Result<std::unique_ptr<FileBatch>> begin_batch(const Wanted& wanted);
  // Once every file is stored: the new index saved and held, the list's
  // date remembered, files no longer named removed.
  OrderedJson take_list(const Json& list, const std::vector<ListedFile>& listed,
                        const std::shared_ptr<const ContentIndex>& held, std::uint64_t downloaded);

  ContentStore& store_;
  const ServiceClient& service_;
  const ListTrust trust_;
  std::atomic<bool> syncing_{false};
  mutable std::mutex progress_mutex_;
  DownloadProgress progress_;
};

}  // namespace lumevo
