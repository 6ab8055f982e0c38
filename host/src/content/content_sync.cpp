#include "content/content_sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// A file of a lesson folder, read whole when it is a plain file no longer
// than `most`: a link or a device in a folder from a USB drive is refused.
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::uint64_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) <= most) {
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == text.size()) bytes = std::move(text);
  }
  ::close(fd);
  return bytes;
}

// Copies a folder's file into `sink`: a plain file of exactly `size` bytes,
// read to its end. The error says what was wrong, for the log.
Result<void> copy_file_into(const std::filesystem::path& path, std::uint64_t size,
                            FileSink& sink) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return make_error("missing or not readable");
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return make_error("not a plain file");
  if (static_cast<std::uint64_t>(st.st_size) != size) return make_error("not the listed size");
  std::vector<char> buffer(1 << 20);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error(std::string("read: ") + std::strerror(errno));
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (total > size) return make_error("longer than listed");
    if (!sink.write(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
      return make_error("cannot be stored");
  }
  if (total != size) return make_error("shorter than listed");
  return {};
}

}  // namespace

LessonDownload::LessonDownload(ContentStore& store, const ServiceClient& service, ListTrust trust)
    : store_(store), service_(service), trust_(std::move(trust)) {}

template <typename Body>
OrderedJson LessonDownload::alone(Body body) {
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
  return body();
}

OrderedJson LessonDownload::sync(std::stop_token stop) {
  return alone([&] {
    OrderedJson answer = run(stop);
    log_outcome(answer);
    return answer;
  });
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
  if (auto refused = check_list(list.value, listed, list.base)) return *refused;

  auto held = store_.index();
  const Wanted wanted = wanted_files(listed, held);

  auto begun = begin_batch(wanted);
  if (!begun) return failure(begun.error().message);
  const std::unique_ptr<FileBatch> batch = std::move(*begun);

  std::vector<FileFetch> fetches;
  fetches.reserve(wanted.files.size());
  for (const ListedFile* file : wanted.files) {
    // The listed size bounds the body: a server cannot fill the disk past
    // what the list promised (and the signature covers the size).
    fetches.push_back(
        FileFetch{file->path, file->size, &batch->add(file->sha256, file->size), file->sha256});
  }
  std::vector<FileBatch::File*> stored(wanted.files.size(), nullptr);  // by list position
  std::optional<OrderedJson> stopped;
  std::uint64_t downloaded = 0;
  service_.fetch_files(
      fetches,
      [&](std::size_t i, const FileAnswer& got) {
        auto& file = static_cast<FileBatch::File&>(*fetches[i].sink);
        std::string why;
        // Bytes that cannot be part of the file are not kept to continue from.
        bool wrong_bytes = false;
        if (got.too_large) {
          stopped = failure(kLessonDamaged);
          why = "longer than listed";
          wrong_bytes = true;
        } else if (got.offline) {
          stopped = offline();
          why = "no base answered";
        } else if (!got.sink_failed && (got.status < 200 || got.status > 299)) {
          stopped = failure(kLessonNotDownloaded);
          why = "status " + std::to_string(got.status);
          wrong_bytes = got.status == 416;
        } else if (auto digest = file.finish(); !digest) {
          stopped = failure(digest.error().message);
          why = digest.error().message;
        } else if (*digest != wanted.files[i]->sha256) {
          stopped = failure(kLessonDamaged);
          why = "its bytes do not match the listed digest";
          wrong_bytes = true;
        }
        if (stopped) {
          if (wrong_bytes) file.discard();
          log::warn("content", "lesson " + wanted.files[i]->path + " not stored: " + why);
          return false;
        }
        stored[i] = &file;
        ++downloaded;
        std::lock_guard lock(progress_mutex_);
        progress_.done += 1;
        progress_.bytes += wanted.files[i]->size;
        return true;
      },
      stop);
  if (!stopped && downloaded < wanted.files.size()) stopped = cancelled();
  if (stopped) {
    // What a run fetching one file at a time would have stored by now: the
    // files before the first one not done. Only files no saved index names
    // may skip the flush: the next run hashes those before it trusts them.
    std::vector<FileBatch::File*> kept;
    for (FileBatch::File* file : stored) {
      if (file == nullptr) break;
      if (wanted.held_digests.count(file->digest()) == 0) kept.push_back(file);
    }
    if (batch) batch->keep_unflushed(kept);
    return *stopped;
  }
  // Every new file is on the disk under its own name before an index that
  // names it replaces the old one.
  if (batch) {
    if (auto kept = batch->keep_flushed(stored); !kept) return failure(kept.error().message);
  }
  return take_list(list.value, listed, held, downloaded);
}

std::optional<OrderedJson> LessonDownload::check_list(const Json& list,
                                                      const std::vector<ListedFile>& listed,
                                                      std::string_view base) const {
  if (auto trusted = check_file_list(trust_, list, listed, base); !trusted) {
    log::warn("content", "lesson list refused: " + trusted.error().message);
    return failure(kLessonDamaged);
  }
  // A digest becomes a file name and, for a published folder, part of an
  // address: anything else is refused before it can name either.
  for (const ListedFile& file : listed) {
    if (!ContentStore::is_digest(file.sha256)) {
      log::warn("content", "lesson list refused: " + file.path + " has no usable digest");
      return failure(kLessonDamaged);
    }
  }
  // Taking an older list, even one the developer signed, would bring back
  // lessons (or mistakes) that a newer list replaced.
  const auto date = list_date(list);
  const auto newest = store_.newest_list_date();
  if (date && newest && *date < *newest) {
    log::warn("content", "lesson list refused: dated " + *date + ", older than the " + *newest +
                             " list already taken");
    return failure(kOlderLessons);
  }
  return std::nullopt;
}

LessonDownload::Wanted LessonDownload::wanted_files(
    const std::vector<ListedFile>& listed, const std::shared_ptr<const ContentIndex>& held) const {
  Wanted wanted;
  if (held)
    for (const auto& [key, digest] : held->files) wanted.held_digests.insert(digest);
  // Content names make a file's presence the whole question: one download
  // serves every key with those bytes, and a file that a stopped run stored
  // is not fetched again.
  std::unordered_set<std::string_view> wanted_digests;
  for (const auto& file : listed) {
    if (wanted_digests.count(file.sha256) != 0) continue;
    if (store_.has_file(file.sha256) && (wanted.held_digests.count(file.sha256) != 0 ||
                                         stored_bytes_match(store_, file.sha256))) {
      continue;
    }
    wanted.files.push_back(&file);
    wanted_digests.insert(file.sha256);
    wanted.bytes += file.size;
  }
  return wanted;
}

Result<std::unique_ptr<FileBatch>> LessonDownload::begin_batch(const Wanted& wanted) {
  {
    std::lock_guard lock(progress_mutex_);
    progress_ = DownloadProgress{true, 0, wanted.files.size(), 0, wanted.bytes};
  }
  if (wanted.files.empty()) return std::unique_ptr<FileBatch>();
  const std::uint64_t bytes = wanted.bytes;
  auto folder = store_.content_folder();
  if (!folder) return make_error(std::string(kNoLessonFolder));
  const auto files_folder = *folder / "files";
  auto opened = FileBatch::open(files_folder);
  if (!opened) return opened.error();
  if (bytes > free_space(files_folder)) return make_error(std::string(kNoRoomForLessons));
  return opened;
}

OrderedJson LessonDownload::take_list(const Json& list, const std::vector<ListedFile>& listed,
                                      const std::shared_ptr<const ContentIndex>& held,
                                      std::uint64_t downloaded) {
  ContentIndex working;
  for (const auto& file : listed) working.files[file.path] = file.sha256;
  std::uint64_t removed = 0;
  if (held)
    for (const auto& [key, digest] : held->files) removed += working.files.count(key) == 0 ? 1 : 0;
  const Json& version = list.contains("version") ? list["version"] : Json();
  working.version = version.is_string() ? version.get<std::string>() : std::string();
  working.load = load_lists_from(list.contains("load") ? list["load"] : Json());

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
  if (auto date = list_date(list)) {
    if (auto remembered = store_.remember_list_date(*date, working.version); !remembered)
      log::warn("content", "list date not saved: " + remembered.error().message);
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

OrderedJson LessonDownload::import_folder(const std::filesystem::path& folder) {
  return alone([&] {
    OrderedJson answer = import_run(folder);
    if (answer.value("ok", false)) {
      log::info("content", "lessons taken from " + folder.string() + ": " +
                               answer["downloaded"].dump() + " copied");
    } else {
      log::warn("content", "lessons not taken from " + folder.string() + ": " +
                               answer.value("error", std::string()));
    }
    return answer;
  });
}

OrderedJson LessonDownload::import_run(const std::filesystem::path& folder) {
  auto text = read_regular_file(folder / "lessons.json", kMaxAnswerBytes);
  if (!text) return failure(kNotALessonFolder);
  const Json list = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!list.is_object() || !list.contains("files") || !list["files"].is_array())
    return failure(kNotALessonFolder);
  const auto listed = listed_files(list["files"]);
  // No base: a folder is never "this computer's service", so only a list
  // signed with the app's key is taken from it.
  if (auto refused = check_list(list, listed, std::string_view())) {
    return refused->value("error", std::string()) == kOlderLessons ? *refused
                                                                    : failure(kFolderDamaged);
  }

  auto held = store_.index();
  const Wanted wanted = wanted_files(listed, held);
  auto begun = begin_batch(wanted);
  if (!begun) return failure(begun.error().message);
  const std::unique_ptr<FileBatch> batch = std::move(*begun);
  // Every file is copied under its partial name and checked; only when the
  // whole folder checks do any of them get their names, so a folder with one
  // changed file changes nothing.
  std::vector<FileBatch::File*> copied;
  auto refuse = [&](std::string_view error, const std::string& why) {
    for (FileBatch::File* file : copied) file->discard();
    log::warn("content", "lesson folder refused: " + why);
    return failure(error);
  };
  for (const ListedFile* entry : wanted.files) {
    FileBatch::File& file = batch->add(entry->sha256, entry->size);
    copied.push_back(&file);
    if (!file.restart()) return refuse(kFolderDamaged, "cannot write " + entry->sha256);
    auto source = copy_file_into(folder / "files" / entry->sha256, entry->size, file);
    if (!source) return refuse(kFolderDamaged, entry->path + ": " + source.error().message);
    auto digest = file.finish();
    if (!digest) return refuse(digest.error().message, digest.error().message);
    if (*digest != entry->sha256) return refuse(kFolderDamaged, entry->path + " was changed");
    std::lock_guard lock(progress_mutex_);
    progress_.done += 1;
    progress_.bytes += entry->size;
  }
  if (batch) {
    if (auto kept = batch->keep_flushed(copied); !kept) return failure(kept.error().message);
  }
  return take_list(list, listed, held, copied.size());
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
