// The backup file: a SQLite database, the store's own pages copied with
// SQLite's online backup, plus `backup_info` (when it was made) and
// `captures` (each capture file's name and bytes). The daily copies are the
// same file without captures, so any of them can be checked and restored the
// same way.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <system_error>

#include "core/log.h"
#include "platform/atomic_file.h"
#include "records/record_store.h"
#include "records/store_time.h"

namespace lumevo::records {
namespace {

constexpr const char* kArea = "records";
constexpr std::string_view kExtension = ".lumevo-backup";
constexpr std::uintmax_t kMaxCaptureBytes = 32 * 1024 * 1024;

constexpr std::string_view kNoFile = "The backup file could not be found.";
constexpr std::string_view kNotABackup = "This file is not a Lumevo backup.";
constexpr std::string_view kDamaged = "This backup is damaged, so it cannot be used.";
constexpr std::string_view kNewer =
    "This backup was made by a newer Lumevo. Update Lumevo, then try again.";

// The whole name must match, so a slash or a second dot fails: page_1.cap passes, a.b.cap does
// not. restore() joins these names to the captures folder, and this rule keeps its writes inside
// it.
bool capture_name_allowed(std::string_view name) {
  static const std::regex pattern("[A-Za-z0-9_-]{1,64}\\.cap");
  return std::regex_match(name.begin(), name.end(), pattern);
}

Result<void> flush_path(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return make_error("open " + path.string() + ": " + std::strerror(errno));
  const int synced = ::fsync(fd);
  // Kept before close(), which may overwrite errno and hide why the flush failed.
  const int err = errno;
  ::close(fd);
  if (synced != 0) return make_error("flush " + path.string() + ": " + std::strerror(err));
  return {};
}

Result<std::string> read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return make_error("read " + file.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return make_error("read " + file.string());
  return bytes;
}

// The parts after the pages are copied: the date and the captures, in one
// transaction, the file left in rollback mode so it travels alone.
Result<void> finish_backup(sqlite3* db, Clock::time_point now,
                           const std::optional<std::filesystem::path>& captures) {
  // The copied pages carry the store's WAL setting. It has to change before BEGIN, since SQLite
  // cannot leave WAL mode inside a transaction.
  if (!sql::query_text(db, "PRAGMA journal_mode = DELETE;"))
    return sql::error(db, "set up the backup");
  // A failure after BEGIN leaves the transaction open; write_backup() then closes the connection
  // and deletes the file, so nothing is rolled back here.
  if (auto r = sql::exec(db,
                         "PRAGMA synchronous = FULL; BEGIN;"
                         " CREATE TABLE backup_info (made_at TEXT NOT NULL);"
                         " CREATE TABLE captures (name TEXT PRIMARY KEY NOT NULL,"
                         " bytes BLOB NOT NULL);");
      !r)
    return r;
  sql::Statement info(db, "INSERT INTO backup_info (made_at) VALUES (?1);");
  info.bind(1, rfc3339(now)).step();
  if (!info.ok()) return sql::error(db, "date the backup");
  std::error_code ec;
  if (captures && std::filesystem::is_directory(*captures, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(*captures, ec)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file(ec) || !capture_name_allowed(name) ||
          entry.file_size(ec) > kMaxCaptureBytes)
        continue;
      auto bytes = read_whole(entry.path());
      if (!bytes) return bytes.error();
      sql::Statement put(db, "INSERT INTO captures (name, bytes) VALUES (?1, ?2);");
      put.bind(1, name).bind_blob(2, *bytes).step();
      if (!put.ok()) return sql::error(db, "copy the capture " + name);
    }
    if (ec) return make_error("list " + captures->string() + ": " + ec.message());
  }
  return sql::exec(db, "COMMIT;");
}

}  // namespace

Result<void> RecordStore::copy_into(sqlite3* target) const {
  sqlite3_backup* copy = sqlite3_backup_init(target, "main", db_.get(), "main");
  if (copy == nullptr) return sql::error(target, "copy the store");
  sqlite3_backup_step(copy, -1);
  if (sqlite3_backup_finish(copy) != SQLITE_OK) return sql::error(target, "copy the store");
  return {};
}

// Built under a temporary name and renamed over the target once complete, so a reader finds the
// old file or the new one. The leading dot hides a half-made file from list_backups(), and sharing
// the folder keeps the rename within one file system. Takes mutex_ itself, so callers must not
// hold it.
Result<void> RecordStore::write_backup(const std::filesystem::path& target,
                                       const std::optional<std::filesystem::path>& captures,
                                       Clock::time_point now) const {
  const auto temporary =
      target.parent_path() / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()));
  std::error_code ec;
  std::filesystem::remove(temporary, ec);
  // A lambda, so that each early return closes the connection before the clean-up below deletes
  // the file.
  auto outcome = [&]() -> Result<void> {
    auto db = sql::open(temporary, sql::Access::ReadWrite);
    if (!db) return db.error();
    {
      // Held only for the page copy; the captures and the flushes do not touch db_, so other calls
      // can go on meanwhile.
      std::lock_guard lock(mutex_);
      if (!db_) return make_error(std::string(kNotOpen));
      if (auto copied = copy_into(db->get()); !copied) return copied;
    }
    if (auto finished = finish_backup(db->get(), now, captures); !finished) return finished;
    db->reset();
    // Contents reach the disk first, then the name changes, then the folder entry is flushed.
    // Renaming first could leave the target name on incomplete contents after a power cut.
    if (auto flushed = flush_path(temporary, O_RDONLY); !flushed) return flushed;
    std::filesystem::rename(temporary, target, ec);
    if (ec) return make_error("rename to " + target.string() + ": " + ec.message());
    return flush_path(target.parent_path(), O_RDONLY | O_DIRECTORY);
  }();
  if (!outcome) {
    std::filesystem::remove(temporary, ec);
    std::filesystem::remove(temporary.string() + "-journal", ec);
    return Error::wrap("back up to " + target.string(), outcome.error());
  }
  return {};
}

std::vector<std::filesystem::path> list_backups(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && !name.starts_with(".") && name.ends_with(kExtension))
      found.push_back(entry.path());
  }
  // Names begin with their date, so the newest sort last.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    // Descending, so the newest comes first: back_up_if_due() deletes from the end, and
    // open_locked() stops at the first backup that passes.
    return a.filename() > b.filename();
  });
  return found;
}

Result<bool> RecordStore::back_up_if_due(Clock::time_point now) {
  const auto folder = backups_folder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return make_error("create " + folder.string() + ": " + ec.message());
  // Stamps have a fixed width of 16 characters, so comparing them as text compares times. A copy
  // exactly 24 hours old equals this one, is not greater, and so a new one is due.
  const std::string newest_due = stamp(now - std::chrono::hours(24));
  for (const auto& existing : list_backups(folder)) {
    const std::string name = existing.filename().string();
    if (name.find("-daily") != std::string::npos && name.substr(0, newest_due.size()) > newest_due)
      return false;
  }
  if (auto made = write_backup(folder / (stamp(now) + "-daily" + std::string(kExtension)),
                               std::nullopt, now);
      !made)
    return made.error();
  // Listed again to include the new copy. With 9 backups, indexes 7 and 8 are removed, daily or
  // before-restore alike; a removal that fails is ignored.
  const auto all = list_backups(folder);
  for (std::size_t i = kKeptBackups; i < all.size(); ++i) std::filesystem::remove(all[i], ec);
  return true;
}

// Works inwards: a readable SQLite file, its schema version, its date, then each record and
// capture. It uses no store state, so it needs no lock and open_locked() can call it with mutex_
// held.
Result<BackupSummary> check_backup(const std::filesystem::path& file, const Limits& limits) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return make_error(std::string(kNoFile));
  auto db = sql::open(file, sql::Access::ReadOnly);
  if (!db) return make_error(std::string(kNotABackup));
  sqlite3* h = db->get();
  auto integrity = sql::query_text(h, "PRAGMA integrity_check;");
  if (!integrity) {
    const int code = sql::last_code(h);
    return make_error(std::string(code == SQLITE_NOTADB ? kNotABackup : kDamaged));
  }
  if (*integrity != "ok") return make_error(std::string(kDamaged));
  auto version = sql::query_integer(h, "PRAGMA user_version;");
  // A database that never set user_version reads as 0 and stops here. With kSchemaVersion at 1, 1
  // goes on and 2 is answered as newer before its tables are queried.
  if (!version || *version < 1) return make_error(std::string(kNotABackup));
  if (*version > kSchemaVersion) return make_error(std::string(kNewer));

  BackupSummary summary;
  summary.file = file;
  {
    sql::Statement info(h, "SELECT made_at FROM backup_info;");
    if (!info.step() || info.is_null(0)) return make_error(std::string(kNotABackup));
    // Copied because the next step() leaves this row. That step makes sure there is only one date;
    // rfc3339() writes 24 characters, within the 40 allowed.
    summary.made_at = std::string(info.text(0));
    if (summary.made_at.size() > 40 || info.step()) return make_error(std::string(kDamaged));
  }
  std::uint64_t bytes = 0;
  sql::Statement records(h, "SELECT key, value FROM records;");
  while (records.step()) {
    const auto key = records.text(0);
    const auto value = records.text(1);
    if (!check_key(key, limits) || !check_value(value, limits))
      return make_error(std::string(kDamaged));
    bytes += key.size() + value.size();
    ++summary.records;
  }
  // step() stops the loop after the last row and on an error alike; ok() tells them apart, as when
  // there is no records table.
  if (!records.ok()) return make_error(std::string(kNotABackup));
  if (bytes > limits.store_bytes) return make_error(std::string(kDamaged));
  // length() counts bytes for a blob but characters for text, so the type is checked before the
  // size.
  sql::Statement captures(h, "SELECT name, length(bytes), typeof(bytes) FROM captures;");
  while (captures.step()) {
    if (!capture_name_allowed(captures.text(0)) || captures.text(2) != "blob" ||
        static_cast<std::uintmax_t>(captures.integer(1)) > kMaxCaptureBytes)
      return make_error(std::string(kDamaged));
    ++summary.captures;
  }
  if (!captures.ok()) return make_error(std::string(kNotABackup));
  return summary;
}

// The store changes only after the backup is copied and checked and the present store is written
// to a before-restore file. backups_folder() and write_backup() take mutex_ themselves, so locking
// before them would deadlock.
Result<Restored> RecordStore::restore(const std::filesystem::path& backup,
                                      const std::filesystem::path& captures,
                                      Clock::time_point now) {
  const auto folder = backups_folder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return make_error("create " + folder.string() + ": " + ec.message());
  // What is checked is what is restored: a copy of our own, which nothing
  // else changes between the check and the replacing.
  const auto incoming = folder / (".incoming-" + stamp(now) + ".tmp");
  struct Cleanup {
    std::filesystem::path file;
    ~Cleanup() {
      std::error_code e;
      std::filesystem::remove(file, e);
    }
  } cleanup{incoming};
  if (!std::filesystem::is_regular_file(backup, ec)) return make_error(std::string(kNoFile));
  std::filesystem::copy_file(backup, incoming, std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (ec) return make_error("copy " + backup.string() + ": " + ec.message());
  auto summary = check_backup(incoming, limits_);
  if (!summary) return summary.error();
  // Names the teacher's file, since the private copy is deleted on return.
  summary->file = backup;

  // The stamp and extension make the replaced store an ordinary backup: list_backups() finds it,
  // and it counts towards kKeptBackups.
  Restored restored{*summary, folder / (stamp(now) + "-before-restore" + std::string(kExtension))};
  if (auto kept = write_backup(restored.kept, std::nullopt, now); !kept) return kept.error();

  std::lock_guard lock(mutex_);
  if (!db_) return make_error(std::string(kNotOpen));
  sqlite3* db = db_.get();
  {
    sql::Statement attach(db, "ATTACH DATABASE ?1 AS incoming;");
    attach.bind(1, std::string_view(incoming.native())).step();
    if (!attach.ok()) return sql::error(db, "open the backup");
  }
  auto replace = [&]() -> Result<void> {
    // One transaction, so a failure midway, such as a full disk, brings the old records back.
    if (auto r = sql::exec(db,
                           "BEGIN IMMEDIATE; DELETE FROM main.records;"
                           " INSERT INTO main.records (key, value, updated_at)"
                           " SELECT key, value, updated_at FROM incoming.records;");
        !r) {
      // Read before the rollback, which is a statement too and would replace the last code.
      const bool full = sql::last_code(db) == SQLITE_FULL;
      sql::roll_back(db);
      return full ? make_error(std::string(kDiskFull)) : r.error();
    }
    if (auto r = sql::exec(db, "COMMIT;"); !r) {
      const bool full = sql::last_code(db) == SQLITE_FULL;
      sql::roll_back(db);
      return full ? make_error(std::string(kDiskFull)) : r.error();
    }
    // Captures the teacher still has are kept; those only the backup holds come back.
    std::filesystem::create_directories(captures, ec);
    // The records are already committed, so a capture that cannot be written is only logged. The
    // statement must end with this lambda: SQLite will not detach a database that is still being
    // read.
    sql::Statement pictures(db, "SELECT name, bytes FROM incoming.captures;");
    while (pictures.step()) {
      const auto target = captures / std::string(pictures.text(0));
      if (std::filesystem::exists(target, ec)) continue;
      if (auto written = write_file_atomically(target, pictures.text(1)); !written)
        log::warn(kArea, "restore a capture: " + written.error().message);
    }
    return {};
  }();
  // Done after a failure too, or the next restore could not attach under the same name.
  static_cast<void>(sql::exec(db, "DETACH DATABASE incoming;"));
  if (!replace) return replace.error();
  // Ends the damage notice that records_read adds to its answers; a failed restore has returned by
  // now and leaves it.
  damage_.reset();
  log::info(kArea, "restored " + std::to_string(summary->records) + " records from " +
                       backup.string() + "; the replaced store is " + restored.kept.string());
  return restored;
}

}  // namespace lumevo::records
