// The content service's state: the lessons folder's latest scan and manifest,
// turned into the answers of the content and file requests.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/minisign.h"
#include "core/result.h"
#include "lesson_scan.h"
#include "manifest.h"

namespace lumevo::service {

// The files of one scan, by key; the file request answers only these keys.
using FileTable = std::map<std::string, LessonFile, std::less<>>;

class ContentService {
 public:
  // With a key, every content answer carries the minisign signature of its
  // file list, which the app checks before it stores anything.
  explicit ContentService(std::filesystem::path lessons,
                          std::optional<minisign::SecretKey> sign_key = std::nullopt);

  // Rescans the folder (cheap when nothing changed) and answers the content
  // list as JSON text: {files, version, load} and, with a key, signature. Fails when the manifest
  // is missing or broken; the error says why, for the log. The file table is replaced either way.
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
  std::optional<minisign::SecretKey> sign_key_;
  std::string signed_list_;  // the list text last signed, and its signature, so
  std::string signature_;    // an unchanged folder is not signed again

  mutable std::mutex table_mutex_;  // held only to swap or copy the pointer
  std::shared_ptr<const FileTable> table_;
};

}  // namespace lumevo::service
