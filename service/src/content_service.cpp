#include "content_service.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <utility>

#include "core/log.h"
#include "core/signed_file_list.h"
#include "core/utc_time.h"

namespace lumevo::service {
namespace {

constexpr std::string_view kArea = "content";

OrderedJson load_list(const std::vector<LoadEntry>& entries) {
  OrderedJson list = OrderedJson::array();
  for (const LoadEntry& entry : entries) list.push_back(to_json(entry));
  return list;
}

// The list's date when the manifest gives none: the newest change to the
// manifest or a listed file. Every service and every publish of the same
// folder then dates it alike, so a school behind several services never
// sees the list go back in time.
std::string newest_change(const std::filesystem::path& manifest, const FileTable& files) {
  std::int64_t newest = 0;
  struct stat st {};
  if (::stat(manifest.c_str(), &st) == 0)
    newest = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  for (const auto& [key, file] : files) newest = std::max(newest, file.mtime_ns);
  const auto at = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::nanoseconds(newest)));
  return format_utc_time(at, "%Y-%m-%dT%H:%M:%SZ");
}

}  // namespace

ContentService::ContentService(std::filesystem::path lessons,
                               std::optional<minisign::SecretKey> sign_key)
    : scanner_(std::move(lessons)), sign_key_(std::move(sign_key)) {
  std::lock_guard lock(scan_mutex_);
  refresh();
}

std::shared_ptr<const FileTable> ContentService::refresh() {
  auto table = std::make_shared<FileTable>();
  for (LessonFile& file : scanner_.scan()) {
    std::string key = file.key;
    table->emplace(std::move(key), std::move(file));
  }
  std::lock_guard lock(table_mutex_);
  table_ = table;
  return table;
}

Result<std::string> ContentService::content() {
  std::lock_guard lock(scan_mutex_);
  const std::shared_ptr<const FileTable> table = refresh();
  auto manifest = read_manifest(scanner_.root() / "manifest.json");
  if (!manifest) {
    last_answer_.clear();
    return manifest.error();
  }

  OrderedJson files = OrderedJson::array();
  std::vector<ListedFile> listed;
  listed.reserve(table->size());
  for (const auto& [key, file] : *table) {
    files.push_back(OrderedJson{{"path", key}, {"sha256", file.sha256}, {"size", file.size}});
    listed.push_back(ListedFile{key, file.sha256, file.size});
  }
  const std::string date =
      manifest->date ? *manifest->date : newest_change(scanner_.root() / "manifest.json", *table);
  OrderedJson answer{
      {"files", std::move(files)},
      {"version", manifest->version},
      {"date", date},
      {"load", OrderedJson{{"index", load_list(manifest->index)},
                           {"audience", load_list(manifest->audience)}}},
  };
  if (sign_key_) {
    // The scan leaves out every name the text cannot hold, so this always
    // has a text; a list the app would refuse is never signed all the same.
    std::optional<std::string> message = signed_list_message(
        manifest->version, date, Json::parse(answer["load"].dump()), listed);
    if (!message) return make_error("a lesson file's name cannot be listed");
    std::string list_text = std::move(*message);
    if (list_text != signed_list_ || signature_.empty()) {
      const std::string comment =
          "timestamp:" + std::to_string(std::time(nullptr)) + "\tfile:lesson-list\tprehashed";
      signature_ = minisign::sign(*sign_key_, list_text, comment);
      signed_list_ = std::move(list_text);
    }
    answer["signature"] = signature_;
  }
  std::string text = answer.dump();
  if (text != last_answer_) {
    note_change(text, *table, *manifest);
    last_answer_ = text;
  }
  return text;
}

void ContentService::note_change(const std::string& answer, const FileTable& files,
                                 const Manifest& manifest) {
  log::info(kArea, "lessons " + manifest.version + ": " + std::to_string(files.size()) +
                       " files, answer " + std::to_string(answer.size()) + " bytes");
  // The app silently skips load entries whose file it does not hold; say so
  // here, where the person editing the manifest can see it.
  for (const auto* list : {&manifest.index, &manifest.audience}) {
    const char* name = list == &manifest.index ? "index" : "audience";
    for (const LoadEntry& entry : *list) {
      if (files.find(entry.path) == files.end())
        log::warn(kArea,
                  std::string("load.") + name + " names a file that is not there: " + entry.path);
    }
  }
}

std::optional<LessonFile> ContentService::find(std::string_view key) const {
  std::shared_ptr<const FileTable> table;
  {
    std::lock_guard lock(table_mutex_);
    table = table_;
  }
  auto it = table->find(key);
  if (it == table->end()) return std::nullopt;
  return it->second;
}

std::size_t ContentService::rescan_all() {
  std::lock_guard lock(scan_mutex_);
  scanner_.forget_hashes();
  last_answer_.clear();
  return refresh()->size();
}

}  // namespace lumevo::service
