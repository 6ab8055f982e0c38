/*
 * Keeps the records in one SQLite database behind a single mutex: it opens the file, brings its
 * schema up to date, and pages through, saves and deletes rows. open() checks the file's
 * integrity, then migrates it, and uses it if both succeed. A damaged file is moved aside and an
 * empty store takes its place, with the newest backup that passes its check noted in damage_.
 * While db_ is null, reads, writes and deletes are refused. Writing and deleting check the key
 * before taking the lock, so a bad key never reaches the database.
 */
#include "records/record_store.h"

#include <system_error>

#include "core/json.h"
#include "core/log.h"
#include "core/utc_time.h"
#include "core/utf8.h"
#include "records/store_time.h"

namespace lumevo::records {
namespace {

constexpr const char* kArea = "records";
constexpr std::string_view kKeyPrefix = "lumevo.";

// Each step brings the schema from its index to the next version; a store is
// moved forward through every step it has not had, in one transaction.
constexpr const char* kMigrations[] = {
    // 1: one row per key the pages keep, the JSON text as they gave it.
    "CREATE TABLE records (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL,"
    " updated_at TEXT NOT NULL);",
};
// A new step needs a higher kSchemaVersion, and the other way round. Steps already in use must
// keep their text and place: a store at version 1 starts at index 1, so an edited step 0 would
// never reach it.
static_assert(std::size(kMigrations) == kSchemaVersion);

// A new file reads as version 0, so the loop runs step 0 and the store becomes version 1. The
// version number is set in the same transaction as the steps, so a failed step leaves both the
// tables and the number as they were.
Result<void> migrate(sqlite3* db) {
  auto version = sql::query_integer(db, "PRAGMA user_version;");
  if (!version) return sql::error(db, "read the schema version");
  if (*version > kSchemaVersion) return make_error(std::string(kNewerStore));
  if (*version == kSchemaVersion) return {};
  if (auto begun = sql::exec(db, "BEGIN IMMEDIATE;"); !begun) return begun;
  for (auto v = *version; v < kSchemaVersion; ++v) {
    if (auto stepped = sql::exec(db, kMigrations[v]); !stepped) {
      sql::roll_back(db);
      return Error::wrap("migrate to version " + std::to_string(v + 1), stepped.error());
    }
  }
  const std::string set = "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  if (auto done = sql::exec(db, set.c_str()); !done) {
    sql::roll_back(db);
    return done;
  }
  return sql::exec(db, "COMMIT;");
}

// Only these two codes let open_locked() move the file away; a full disk, a lock or missing rights
// must leave it where it is.
bool is_damage(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

// The store's file and the two SQLite keeps beside it in WAL mode.
std::filesystem::path store_file(const std::filesystem::path& data) {
  return data / "records" / "records.db";
}

Result<void> move_aside(const std::filesystem::path& file, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(file, to, ec);
  if (ec) return make_error("move " + file.string() + " aside: " + ec.message());
  for (const char* extra : {"-wal", "-shm"}) {
    std::filesystem::path beside = file.string() + extra;
    if (!std::filesystem::exists(beside, ec)) continue;
    // The log belongs to the damaged file; the shared memory is only a cache.
    if (std::string_view(extra) == "-wal")
      std::filesystem::rename(beside, to.string() + extra, ec);
    else
      std::filesystem::remove(beside, ec);
  }
  return {};
}

}  // namespace

std::string stamp(Clock::time_point at) { return format_utc_time(at, "%Y%m%dT%H%M%SZ"); }

std::string rfc3339(Clock::time_point at) {
  // The remainder has the sign of the time, so before 1970 a remainder of -250 becomes 750 and the
  // tail shows no minus sign. After 1970, 1234 ms gives .234Z.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  char tail[8];
  std::snprintf(tail, sizeof tail, ".%03dZ", static_cast<int>(ms < 0 ? ms + 1000 : ms));
  return format_utc_time(at, "%Y-%m-%dT%H:%M:%S") + tail;
}

Result<void> check_key(std::string_view key, const Limits& limits) {
  // Printer names make some keys, so any written character may appear; what
  // cannot is a control character, bytes that are not UTF-8, or a name of
  // another application.
  if (key.size() <= kKeyPrefix.size() || key.size() > limits.key_bytes ||
      !key.starts_with(kKeyPrefix) || !utf8::valid(key))
    return make_error(std::string(kBadKey));
  // Unsigned, because with a signed char the bytes of non-ASCII letters would be negative and fail
  // the test for control characters.
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f) return make_error(std::string(kBadKey));
  return {};
}

Result<void> check_value(std::string_view value, const Limits& limits) {
  if (value.size() > limits.value_bytes) return make_error(std::string(kValueTooLarge));
  if (!utf8::valid(value) || !Json::accept(value)) return make_error(std::string(kBadValue));
  return {};
}

Result<void> RecordStore::open(const std::filesystem::path& data_folder, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  data_ = data_folder;
  db_.reset();
  damage_.reset();
  return open_locked(now);
}

// The caller holds mutex_. Each step that fails fills cause, and an empty cause means the store is
// ready; code then decides between answering an error and moving the file aside.
Result<void> RecordStore::open_locked(Clock::time_point now) {
  const auto file = store_file(data_);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return make_error("create " + file.parent_path().string() + ": " + ec.message());

  int code = SQLITE_OK;
  std::string cause;
  auto db = sql::open(file, sql::Access::ReadWrite, &code);
  if (db) {
    sqlite3* h = db->get();
    // WAL with a flush at every commit: the page hears "saved" only after
    // the record is on the disk, and readers never wait for a writer.
    auto mode = sql::query_text(h, "PRAGMA journal_mode = WAL;");
    if (!mode) {
      code = sql::last_code(h);
      cause = sqlite3_errmsg(h);
    } else if (auto sync = sql::exec(h, "PRAGMA synchronous = FULL;"); !sync) {
      code = sql::last_code(h);
      cause = sync.error().message;
    } else {
      auto check = sql::query_text(h, "PRAGMA integrity_check;");
      if (!check) {
        code = sql::last_code(h);
        cause = sqlite3_errmsg(h);
      } else if (*check != "ok") {
        code = SQLITE_CORRUPT;
        cause = *check;
      } else if (auto migrated = migrate(h); !migrated) {
        code = sql::last_code(h);
        cause = migrated.error().message;
        // A newer schema is not damage: clearing the code makes sure the file stays in place and
        // the caller gets this message.
        if (cause == kNewerStore) code = SQLITE_OK;
      }
    }
    if (cause.empty()) {
      db_ = std::move(*db);
      return {};
    }
  } else {
    cause = db.error().message;
  }
  if (db) db->reset();  // closed before its file is moved
  if (!is_damage(code)) return make_error(cause.empty() ? std::string(kNotOpen) : cause);

  const std::filesystem::path aside = file.string() + ".damaged-" + stamp(now);
  if (auto moved = move_aside(file, aside); !moved) return moved;
  log::warn(kArea, "the store was damaged (" + cause + "); moved to " + aside.string());
  Damage damage{aside, cause, std::nullopt};
  // The path is built here because backups_folder() would lock mutex_ again. The list is newest
  // first, so the loop ends at the newest backup that passes; it is only noted, not restored.
  for (const auto& candidate : list_backups(data_ / "backups")) {
    if (auto summary = check_backup(candidate, limits_)) {
      damage.backup = *summary;
      break;
    }
  }
  auto fresh = sql::open(file, sql::Access::ReadWrite);
  if (!fresh) return fresh.error();
  if (auto wal = sql::query_text(fresh->get(), "PRAGMA journal_mode = WAL;"); !wal)
    return sql::error(fresh->get(), "set up the new store");
  if (auto sync = sql::exec(fresh->get(), "PRAGMA synchronous = FULL;"); !sync) return sync;
  if (auto migrated = migrate(fresh->get()); !migrated) return migrated;
  db_ = std::move(*fresh);
  damage_ = std::move(damage);
  return {};
}

bool RecordStore::is_open() const {
  std::lock_guard lock(mutex_);
  return db_ != nullptr;
}

std::optional<Damage> RecordStore::damage() const {
  std::lock_guard lock(mutex_);
  return damage_;
}

// Keys sort by their bytes, so those sharing a prefix stand together and the first other key ends
// the scan. The caller gets the following page by passing next as after.
Result<Page> RecordStore::read(std::string_view prefix, std::string_view after) const {
  std::lock_guard lock(mutex_);
  if (!db_) return make_error(std::string(kNotOpen));
  sql::Statement s(db_.get(),
                   "SELECT key, value FROM records WHERE key >= ?1 AND key > ?2 ORDER BY key;");
  s.bind(1, prefix).bind(2, after);
  Page page;
  std::size_t bytes = 0;
  while (s.step()) {
    const std::string_view key = s.text(0);
    if (!key.starts_with(prefix)) break;
    const std::string_view value = s.text(1);
    // The first record is taken whatever its size, so paging moves on. At the default limits,
    // seven values of 4 MiB make 28 MiB; an eighth would reach 32 MiB plus the keys, so it waits
    // and next is the seventh key.
    if (!page.records.empty() && bytes + key.size() + value.size() > limits_.read_bytes) {
      page.next = page.records.back().key;
      break;
    }
    bytes += key.size() + value.size();
    page.records.push_back({std::string(key), std::string(value)});
  }
  if (!s.ok()) return sql::error(db_.get(), "read the records");
  return page;
}

Result<std::string> RecordStore::write(std::string_view key, std::string_view value,
                                       Clock::time_point now) {
  if (auto k = check_key(key, limits_); !k) return k.error();
  if (auto v = check_value(value, limits_); !v) return v.error();
  std::lock_guard lock(mutex_);
  if (!db_) return make_error(std::string(kNotOpen));
  sqlite3* db = db_.get();
  auto fail = [db](std::string_view stage) -> Error {
    const int code = sql::last_code(db);
    Error e = sql::error(db, stage);
    sql::roll_back(db);
    if (code == SQLITE_FULL) return make_error(std::string(kDiskFull));
    log::warn(kArea, e.message);
    return make_error("Your work could not be saved: " + e.message);
  };
  // The write lock is taken up front, so nothing else can change the store between the measuring
  // and the insert.
  if (!sql::exec(db, "BEGIN IMMEDIATE;")) return fail("begin");

  // The whole store stays under its limit; a record replaced frees its own room.
  auto pages = sql::query_integer(db, "PRAGMA page_count;");
  auto free_pages = sql::query_integer(db, "PRAGMA freelist_count;");
  auto page_size = sql::query_integer(db, "PRAGMA page_size;");
  if (!pages || !free_pages || !page_size) return fail("measure the store");
  std::uint64_t old_bytes = 0;
  {
    // The cast makes length() count bytes; on text it would count characters and undervalue
    // non-ASCII content.
    sql::Statement old(db, "SELECT length(CAST(value AS BLOB)) FROM records WHERE key = ?1;");
    if (old.bind(1, key).step()) old_bytes = static_cast<std::uint64_t>(old.integer(0));
    if (!old.ok()) return fail("read the old record");
  }
  // With 1000 pages of 4096 bytes, 100 of them free, used is 3,686,400. Replacing a 50,000-byte
  // value with 60,000 bytes under a 20-byte key is judged at 3,696,420. The min() keeps the
  // unsigned subtraction from wrapping below zero.
  const auto used = static_cast<std::uint64_t>((*pages - *free_pages) * *page_size);
  if (used - std::min(used, old_bytes) + key.size() + value.size() > limits_.store_bytes) {
    sql::roll_back(db);
    return make_error(std::string(kStoreFull));
  }

  const std::string at = rfc3339(now);
  sql::Statement put(db,
                     "INSERT INTO records (key, value, updated_at) VALUES (?1, ?2, ?3)"
                     " ON CONFLICT (key) DO UPDATE SET value = excluded.value,"
                     " updated_at = excluded.updated_at;");
  put.bind(1, key).bind(2, value).bind(3, at);
  put.step();
  if (!put.ok()) return fail("write the record");
  if (!sql::exec(db, "COMMIT;")) return fail("commit");
  return at;
}

Result<bool> RecordStore::remove(std::string_view key) {
  if (auto k = check_key(key, limits_); !k) return k.error();
  std::lock_guard lock(mutex_);
  if (!db_) return make_error(std::string(kNotOpen));
  sql::Statement s(db_.get(), "DELETE FROM records WHERE key = ?1;");
  s.bind(1, key).step();
  if (!s.ok()) {
    if (sql::last_code(db_.get()) == SQLITE_FULL) return make_error(std::string(kDiskFull));
    return sql::error(db_.get(), "delete the record");
  }
  // Read under the lock, since the count belongs to the connection's latest change. A key that was
  // not there gives false, not an error.
  return sqlite3_changes(db_.get()) > 0;
}

std::filesystem::path RecordStore::backups_folder() const {
  std::lock_guard lock(mutex_);
  return data_ / "backups";
}

}  // namespace lumevo::records
