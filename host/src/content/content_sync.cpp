#include "content/content_sync.h"

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/log.h"
#include "content/atomic_file.h"
#include "content/sha256.h"

namespace lumevo {
namespace {

struct ListedFile {
  std::string path;
  std::string sha256;
  std::uint64_t size = 0;
};

std::vector<ListedFile> listed_files(const Json& files) {
  std::vector<ListedFile> out;
  out.reserve(files.size());
  for (const auto& item : files) {
    if (!item.is_object()) continue;
    auto path = item.find("path");
    auto sha = item.find("sha256");
    if (path == item.end() || !path->is_string() || sha == item.end() || !sha->is_string()) continue;
    ListedFile file{path->get<std::string>(), sha->get<std::string>(), 0};
    if (auto size = item.find("size"); size != item.end()) {
      if (size->is_number_unsigned()) {
        file.size = size->get<std::uint64_t>();
      } else if (size->is_number_integer() && size->get<std::int64_t>() >= 0) {
        file.size = static_cast<std::uint64_t>(size->get<std::int64_t>());
      }
    }
    out.push_back(std::move(file));
  }
  return out;
}

Json text_or_null(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? *it : Json(nullptr);
}

// The service's own texts are part of its answer and stay out of the log.
void log_outcome(const Json& answer) {
  if (answer.value("ok", false)) {
    log::info("content", "lessons up to date: " + answer["downloaded"].dump() + " downloaded, " +
                             answer["removed"].dump() + " removed, " + answer["files"].dump() + " in the store");
  } else if (answer.contains("offline")) {
    log::warn("content", "lessons not updated: the service could not be reached");
  } else if (answer.contains("reason")) {
    log::warn("content", "lessons not updated: the service refused the list");
  } else {
    log::warn("content", "lessons not updated: " + answer.value("error", std::string()));
  }
}

Json failure(std::string_view error) { return Json{{"ok", false}, {"error", std::string(error)}}; }
Json offline() { return Json{{"ok", false}, {"offline", true}}; }

}  // namespace

LessonDownload::LessonDownload(ContentStore& store, const ServiceClient& service)
    : store_(store), service_(service) {}

Json LessonDownload::sync() {
  bool idle = false;
  if (!syncing_.compare_exchange_strong(idle, true)) return Json{{"ok", false}, {"busy", true}};
  // Cleared on every way out, exceptions included, so a failed run can never
  // leave the store refusing every later sync as busy.
  struct Finish {
    LessonDownload& self;
    ~Finish() {
      {
        std::lock_guard lock(self.progress_mutex_);
        self.progress_.running = false;
      }
      self.syncing_.store(false);
    }
  } finish{*this};
  Json answer = run();
  log_outcome(answer);
  return answer;
}

Json LessonDownload::run() {
  ServiceAnswer list = service_.call("content", Json::object());
  if (list.offline) return offline();
  if (list.status != 200) {
    return Json{{"ok", false}, {"reason", text_or_null(list.value, "reason")},
                {"error", text_or_null(list.value, "error")}};
  }
  // A 200 without a file list is not a content answer (a captive portal, a
  // wrong server): reading it as "no files" would empty the store.
  if (!list.understood || !list.value.is_object() || !list.value.contains("files") ||
      !list.value["files"].is_array()) {
    return failure(kNotUnderstood);
  }

  auto held = store_.index();
  ContentIndex working = held ? *held : ContentIndex{};
  const auto listed = listed_files(list.value["files"]);

  std::vector<const ListedFile*> wanted;
  std::uint64_t bytes_total = 0;
  for (const auto& file : listed) {
    auto known = working.files.find(file.path);
    if (known != working.files.end() && known->second == file.sha256 && store_.can_read(file.path)) {
      continue;
    }
    wanted.push_back(&file);
    bytes_total += file.size;
  }
  {
    std::lock_guard lock(progress_mutex_);
    progress_ = DownloadProgress{true, 0, wanted.size(), 0, bytes_total};
  }

  std::uint64_t downloaded = 0;
  for (const ListedFile* file : wanted) {
    FileAnswer got = service_.file(file->path);
    if (got.offline) return offline();
    if (got.status < 200 || got.status > 299) return failure(kLessonNotDownloaded);
    if (sha256_hex(got.bytes) != file->sha256) return failure(kLessonDamaged);

    auto target = store_.file_path_for(file->path);
    if (!target) return failure(kNoLessonFolder);
    std::error_code ec;
    std::filesystem::create_directories(target->parent_path(), ec);
    if (ec) return failure("create " + target->parent_path().string() + ": " + ec.message());
    if (auto written = write_file_atomically(*target, got.bytes); !written) {
      return failure(written.error().message);
    }

    working.files[file->path] = file->sha256;
    ++downloaded;
    std::lock_guard lock(progress_mutex_);
    progress_.done += 1;
    progress_.bytes += file->size;
  }

  std::unordered_set<std::string_view> still_listed;
  for (const auto& file : listed) still_listed.insert(file.path);
  std::uint64_t removed = 0;
  for (auto it = working.files.begin(); it != working.files.end();) {
    if (still_listed.count(it->first) != 0) {
      ++it;
      continue;
    }
    if (auto path = store_.file_path_for(it->first)) {
      std::error_code ignored;
      std::filesystem::remove(*path, ignored);
    }
    it = working.files.erase(it);
    ++removed;
  }

  const Json& version = list.value.contains("version") ? list.value["version"] : Json();
  working.version = version.is_string() ? version.get<std::string>() : std::string();
  working.load = load_lists_from(list.value.contains("load") ? list.value["load"] : Json());

  // The store stays right in memory even when index.json cannot be written;
  // the next run downloads whatever the file on disk does not record.
  if (auto folder = store_.content_folder()) {
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    auto written = ec ? Result<void>(make_error("create " + folder->string() + ": " + ec.message()))
                      : write_file_atomically(*folder / "index.json", index_line(working));
    if (!written) log::warn("content", "index not saved: " + written.error().message);
  }

  const std::size_t files = working.files.size();
  const std::string version_text = working.version;
  store_.replace_index(std::move(working));
  return Json{{"ok", true}, {"downloaded", downloaded}, {"removed", removed}, {"files", files},
              {"version", version_text}};
}

DownloadProgress LessonDownload::progress() const {
  std::lock_guard lock(progress_mutex_);
  return progress_;
}

Json LessonDownload::progress_answer() const {
  DownloadProgress p = progress();
  return Json{{"progress",
               {{"running", p.running}, {"done", p.done}, {"total", p.total}, {"bytes", p.bytes},
                {"bytes_total", p.bytes_total}}},
              {"hasLessons", store_.has_lessons()}};
}

}  // namespace lumevo
