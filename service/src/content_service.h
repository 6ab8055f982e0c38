// The content service's state: the lessons folder's latest scan and manifest,
// turned into the answers of the content and file requests.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "lesson_scan.h"
#include "manifest.h"

namespace lumevo::service {

// The files of one scan, by key; the file request answers only these keys.
using FileTable = std::map<std::string, LessonFile, std::less<>>;

class ContentService {
 public:
  explicit ContentService(std::filesystem::path lessons);

  // Rescans the folder (cheap when nothing changed) and answers the content
  // list as JSON text: {files, version, load}. Fails when the manifest is
  // missing or broken; the error says why, for the log. The file table is
  // replaced either way.
  Result<std::string> content();

  // The file a key names in the latest scan, or nothing.
  std::optional<LessonFile> find(std::string_view key) const;

  // Forgets every cached hash and scans again (SIGHUP); answers the file count.
  std::size_t rescan_all();

  const std::filesystem::path& root() const { return scanner_.root(); }

 private:
  std::shared_ptr<const FileTable> refresh();  // caller holds scan_mutex_
  void note_change(const std::string& answer, const FileTable& files, const Manifest& manifest);

  std::mutex scan_mutex_;  // one walk at a time; guards scanner_ and last_answer_
  LessonScanner scanner_;
  std::string last_answer_;

  mutable std::mutex table_mutex_;  // held only to swap or copy the pointer
  std::shared_ptr<const FileTable> table_;
};

}  // namespace lumevo::service
