#include "content/content_sync.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/log.h"
#include "core/sha256.h"
#include "platform/atomic_file.h"

namespace lumevo {
namespace {

Json text_or_null(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? *it : Json(nullptr);
}

// The service's own texts are part of its answer and stay out of the log.
void log_outcome(const OrderedJson& answer) {
  if (answer.value("ok", false)) {
    log::info("content", "lessons up to date: " + answer["downloaded"].dump() + " downloaded, " +
                             answer["removed"].dump() + " removed, " + answer["files"].dump() +
                             " in the store");
  } else if (answer.contains("cancelled")) {
    log::info("content", "lessons not updated: stopped as Lumevo closes");
  } else if (answer.contains("offline")) {
    log::warn("content", "lessons not updated: the service could not be reached");
  } else if (answer.contains("reason")) {
    log::warn("content", "lessons not updated: the service refused the list");
  } else {
    log::warn("content", "lessons not updated: " + answer.value("error", std::string()));
  }
}

OrderedJson failure(std::string_view error) {
  return OrderedJson{{"ok", false}, {"error", std::string(error)}};
}
OrderedJson offline() { return OrderedJson{{"ok", false}, {"offline", true}}; }
OrderedJson cancelled() { return OrderedJson{{"ok", false}, {"cancelled", true}}; }

// A file found under its digest that the index does not vouch for (left by a
// run that stopped) is used only when its bytes still hash to the name.
bool stored_bytes_match(const ContentStore& store, const std::string& digest) {
  auto path = store.file_path_for(digest);
  if (!path) return false;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !in.bad() && sha256_hex(bytes) == digest;
}

// When nothing changed, the index on disk already says what this run would
// write: comparing costs a read, writing it again a flush of the disk.
bool saved_index_is(const std::filesystem::path& path, std::string_view line) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) ||
      std::filesystem::file_size(path, ec) != line.size() || ec)
    return false;
  std::ifstream in(path, std::ios::binary);
  std::string saved(line.size(), '\0');
  return in.read(saved.data(), static_cast<std::streamsize>(saved.size())) && saved == line;
}

// The free space where the files go; the largest value when it cannot be
// read, so an unusual file system never blocks a download.
std::uint64_t free_space(const std::filesystem::path& folder) {
  std::error_code ec;
  auto info = std::filesystem::space(folder, ec);
  return ec ? UINT64_MAX : static_cast<std::uint64_t>(info.available);
}

}  // namespace

LessonDownload::LessonDownload(ContentStore& store, const ServiceClient& service, ListTrust trust)
    : store_(store), service_(service), trust_(std::move(trust)) {}

OrderedJson LessonDownload::sync(std::stop_token stop) {
  bool idle = false;
  if (!syncing_.compare_exchange_strong(idle, true))
    return OrderedJson{{"ok", false}, {"busy", true}};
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
  OrderedJson answer = run(stop);
  log_outcome(answer);
  return answer;
}

OrderedJson LessonDownload::run(const std::stop_token& stop) {
  ServiceAnswer list = service_.call("content", Json::object(), stop);
  if (list.cancelled) return cancelled();
  if (list.offline) return offline();
  if (list.status != 200) {
    return OrderedJson{{"ok", false},
                       {"reason", text_or_null(list.value, "reason")},
                       {"error", text_or_null(list.value, "error")}};
  }
  // A 200 without a file list is not a content answer (a captive portal, a
  // wrong server): reading it as "no files" would empty the store.
  if (!list.understood || !list.value.is_object() || !list.value.contains("files") ||
      !list.value["files"].is_array()) {
    return failure(kNotUnderstood);
  }
  const auto listed = listed_files(list.value["files"]);
  const Json& signature = list.value.contains("signature") ? list.value["signature"] : Json();
  if (auto trusted = check_file_list(trust_, listed, signature, list.base); !trusted) {
    log::warn("content", "lesson list refused: " + trusted.error().message);
    return failure(kLessonDamaged);
  }

  auto held = store_.index();
  std::unordered_set<std::string_view> held_digests;
  if (held)
    for (const auto& [key, digest] : held->files) held_digests.insert(digest);

  // Content names make a file's presence the whole question: one download
  // serves every key with those bytes, and a file that a stopped run stored
  // is not fetched again.
  std::vector<const ListedFile*> wanted;
  std::unordered_set<std::string_view> wanted_digests;
  std::uint64_t bytes_total = 0;
  for (const auto& file : listed) {
    if (wanted_digests.count(file.sha256) != 0) continue;
    if (store_.has_file(file.sha256) &&
        (held_digests.count(file.sha256) != 0 || stored_bytes_match(store_, file.sha256))) {
      continue;
    }
    wanted.push_back(&file);
    wanted_digests.insert(file.sha256);
    bytes_total += file.size;
  }

  std::unique_ptr<FileBatch> batch;
  if (!wanted.empty()) {
    auto folder = store_.content_folder();
    if (!folder) return failure(kNoLessonFolder);
    const auto files_folder = *folder / "files";
    auto opened = FileBatch::open(files_folder);
    if (!opened) return failure(opened.error().message);
    batch = std::move(*opened);
    if (bytes_total > free_space(files_folder)) return failure(kNoRoomForLessons);
  }
  {
    std::lock_guard lock(progress_mutex_);
    progress_ = DownloadProgress{true, 0, wanted.size(), 0, bytes_total};
  }

  std::vector<FileFetch> fetches;
  fetches.reserve(wanted.size());
  for (const ListedFile* file : wanted) {
    // The listed size bounds the body: a server cannot fill the disk past
    // what the list promised (and the signature covers the size).
    fetches.push_back(FileFetch{file->path, file->size, &batch->add(file->sha256)});
  }
  std::vector<FileBatch::File*> stored(wanted.size(), nullptr);  // by list position
  std::optional<OrderedJson> stopped;
  std::uint64_t downloaded = 0;
  service_.fetch_files(
      fetches,
      [&](std::size_t i, const FileAnswer& got) {
        auto& file = static_cast<FileBatch::File&>(*fetches[i].sink);
        std::string why;
        if (got.too_large) {
          stopped = failure(kLessonDamaged);
          why = "longer than listed";
        } else if (got.offline) {
          stopped = offline();
          why = "no base answered";
        } else if (!got.sink_failed && (got.status < 200 || got.status > 299)) {
          stopped = failure(kLessonNotDownloaded);
          why = "status " + std::to_string(got.status);
        } else if (auto digest = file.finish(); !digest) {
          stopped = failure(digest.error().message);
          why = digest.error().message;
        } else if (*digest != wanted[i]->sha256) {
          stopped = failure(kLessonDamaged);
          why = "its bytes do not match the listed digest";
        }
        if (stopped) {
          log::warn("content", "lesson " + wanted[i]->path + " not stored: " + why);
          return false;
        }
        stored[i] = &file;
        ++downloaded;
        std::lock_guard lock(progress_mutex_);
        progress_.done += 1;
        progress_.bytes += wanted[i]->size;
        return true;
      },
      stop);
  if (!stopped && downloaded < wanted.size()) stopped = cancelled();
  if (stopped) {
    // What a run fetching one file at a time would have stored by now: the
    // files before the first one not done. Only files no saved index names
    // may skip the flush: the next run hashes those before it trusts them.
    std::vector<FileBatch::File*> kept;
    for (FileBatch::File* file : stored) {
      if (file == nullptr) break;
      if (held_digests.count(file->digest()) == 0) kept.push_back(file);
    }
    if (batch) batch->keep_unflushed(kept);
    return *stopped;
  }
  // Every new file is on the disk under its own name before an index that
  // names it replaces the old one.
  if (batch) {
    if (auto kept = batch->keep_flushed(stored); !kept) return failure(kept.error().message);
  }

  ContentIndex working;
  for (const auto& file : listed) working.files[file.path] = file.sha256;
  std::uint64_t removed = 0;
  if (held)
    for (const auto& [key, digest] : held->files) removed += working.files.count(key) == 0 ? 1 : 0;
  const Json& version = list.value.contains("version") ? list.value["version"] : Json();
  working.version = version.is_string() ? version.get<std::string>() : std::string();
  working.load = load_lists_from(list.value.contains("load") ? list.value["load"] : Json());

  // The store stays right in memory even when index.json cannot be written;
  // the next run downloads whatever the file on disk does not record.
  bool saved = false;
  if (auto folder = store_.content_folder()) {
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    const std::string line = index_line(working);
    auto written = ec ? Result<void>(make_error("create " + folder->string() + ": " + ec.message()))
                   : saved_index_is(*folder / "index.json", line)
                       ? Result<void>()
                       : write_file_atomically(*folder / "index.json", line);
    if (!written) log::warn("content", "index not saved: " + written.error().message);
    saved = written.ok();
  }

  const std::size_t files = working.files.size();
  const std::string version_text = working.version;
  store_.replace_index(std::move(working));
  // Only once an index that no longer names them is on disk: until then the
  // saved index may still need the old files at the next start.
  if (saved) store_.remove_unnamed_files(*store_.index());
  return OrderedJson{{"ok", true},
                     {"downloaded", downloaded},
                     {"removed", removed},
                     {"files", files},
                     {"version", version_text}};
}

DownloadProgress LessonDownload::progress() const {
  std::lock_guard lock(progress_mutex_);
  return progress_;
}

OrderedJson LessonDownload::progress_answer() const {
  DownloadProgress p = progress();
  return OrderedJson{{"progress",
                      {{"running", p.running},
                       {"done", p.done},
                       {"total", p.total},
                       {"bytes", p.bytes},
                       {"bytes_total", p.bytes_total}}},
                     {"hasLessons", store_.has_lessons()}};
}

}  // namespace lumevo
