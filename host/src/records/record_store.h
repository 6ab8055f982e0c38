// The teacher's store: every record the pages keep ("lumevo.<name>" keys with
// their JSON text), one SQLite file in the data folder that the host owns. A
// write answers only once its transaction is on the disk, so a record the
// page was told is saved survives a power cut the moment after. Also the
// daily copies, the backup file the teacher carries, and restoring one.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "records/sqlite.h"

namespace lumevo::records {

using Clock = std::chrono::system_clock;

struct Limits {
  std::size_t key_bytes = 200;
  std::size_t value_bytes = 4 * 1024 * 1024;
  std::uint64_t store_bytes = 1024ull * 1024 * 1024;
  // One answer of read() stays far under the 100 MB a DevTools message may
  // carry; the page asks again from `next`.
  std::size_t read_bytes = 32 * 1024 * 1024;
};

// The sentences the teacher reads when a record is refused. Nothing is
// changed when any of them is answered.
inline constexpr std::string_view kBadKey = "Lumevo cannot keep a record under this name.";
inline constexpr std::string_view kBadValue = "This record could not be read, so it was not saved.";
inline constexpr std::string_view kValueTooLarge =
    "This record is too large to keep. Nothing was changed.";
inline constexpr std::string_view kStoreFull =
    "Your saved work has reached Lumevo's limit. Delete some assessments you no longer need, "
    "then try again. Nothing was changed.";
inline constexpr std::string_view kDiskFull =
    "The computer's disk is full, so this was not saved. Free some space, then try again. "
    "Your saved work is unchanged.";
inline constexpr std::string_view kNotOpen = "Your saved work could not be opened.";
inline constexpr std::string_view kNewerStore =
    "Your saved work was made by a newer Lumevo. Update Lumevo to open it.";

struct Record {
  std::string key;
  std::string value;  // the JSON text exactly as the page gave it
};

struct Page {
  std::vector<Record> records;
  std::optional<std::string> next;  // more records come after this key
};

// What a backup holds, read without changing anything.
struct BackupSummary {
  std::filesystem::path file;
  std::string made_at;  // RFC 3339, UTC
  std::size_t records = 0;
  std::size_t captures = 0;
};

// A store found damaged at start: where it was moved, and the newest backup
// that passed its check (none when there is none).
struct Damage {
  std::filesystem::path moved_to;
  std::string cause;
  std::optional<BackupSummary> backup;
};

struct Restored {
  BackupSummary summary;
  std::filesystem::path kept;  // the replaced store, now a backup
};

// Checks of what the page sends, before anything is opened.
Result<void> check_key(std::string_view key, const Limits& limits);
Result<void> check_value(std::string_view value, const Limits& limits);

// Any thread; calls are serialised by one lock.
class RecordStore {
 public:
  explicit RecordStore(Limits limits = {}) : limits_(limits) {}

  // Opens <data>/records/records.db, made and migrated as needed. A file that
  // cannot be read as a store is moved aside with the date and a new one
  // made; damage() then says so. A store of a newer schema is left as it is
  // and refused.
  Result<void> open(const std::filesystem::path& data_folder, Clock::time_point now = Clock::now());
  bool is_open() const;
  std::optional<Damage> damage() const;

  // The records whose keys start with `prefix`, after `after`, in key order,
  // up to the read limit (at least one).
  Result<Page> read(std::string_view prefix, std::string_view after = {}) const;
  // Answers the time it was saved (RFC 3339) once committed to the disk.
  Result<std::string> write(std::string_view key, std::string_view value,
                            Clock::time_point now = Clock::now());
  Result<bool> remove(std::string_view key);

  // Copies the store, and the captures when a folder is given, into one file
  // at `target`, replaced whole.
  Result<void> write_backup(const std::filesystem::path& target,
                            const std::optional<std::filesystem::path>& captures,
                            Clock::time_point now = Clock::now()) const;
  // The daily copy in <data>/backups when none is younger than a day, then
  // the seven newest kept. Answers whether one was made.
  Result<bool> back_up_if_due(Clock::time_point now = Clock::now());
  std::filesystem::path backups_folder() const;
  // Replaces every record with the backup's, after checking it whole and
  // keeping the replaced store in the backups folder; captures missing from
  // `captures` are put back.
  Result<Restored> restore(const std::filesystem::path& backup,
                           const std::filesystem::path& captures,
                           Clock::time_point now = Clock::now());

  const Limits& limits() const { return limits_; }

 private:
  Result<void> open_locked(Clock::time_point now);
  Result<void> copy_into(sqlite3* target) const;

  Limits limits_;
  mutable std::mutex mutex_;
  std::filesystem::path data_;
  sql::Db db_;
  std::optional<Damage> damage_;
};

// Reads and checks a backup whole (integrity, schema, every record and
// capture against the limits) without changing anything.
Result<BackupSummary> check_backup(const std::filesystem::path& file, const Limits& limits = {});

// The backups in a folder, newest first, by the date in their names.
std::vector<std::filesystem::path> list_backups(const std::filesystem::path& folder);

inline constexpr int kSchemaVersion = 1;
inline constexpr std::size_t kKeptBackups = 7;

}  // namespace lumevo::records
