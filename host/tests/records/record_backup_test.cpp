#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "records/record_store.h"
#include "temp_dir.h"

namespace lumevo::records {
namespace {

namespace fs = std::filesystem;
using lumevo::testing::TempDir;

const Clock::time_point kJan1 = Clock::from_time_t(1767225600);  // 2026-01-01T00:00:00Z

std::vector<Record> all(const RecordStore& store) {
  auto page = store.read("");
  return page ? page->records : std::vector<Record>{};
}

void run_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(RecordBackup, ABackupMovesTheRecordsAndCapturesToAnotherDataFolder) {
  TempDir old_laptop, new_laptop, carried;
  RecordStore from;
  ASSERT_TRUE(from.open(old_laptop.path()));
  ASSERT_TRUE(from.write("lumevo.teacher", R"({"name":"Ana"})"));
  ASSERT_TRUE(from.write("lumevo.assessments", R"({"tests":[]})"));
  old_laptop.write("captures/20260101-a1.cap", "picture bytes");
  old_laptop.write("captures/notes.txt", "not a capture");

  const fs::path file = carried.path() / "work.lumevo-backup";
  ASSERT_TRUE(from.write_backup(file, old_laptop.path() / "captures", kJan1));
  auto summary = check_backup(file);
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->made_at, "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(summary->records, 2u);
  EXPECT_EQ(summary->captures, 1u);

  RecordStore to;
  ASSERT_TRUE(to.open(new_laptop.path()));
  ASSERT_TRUE(to.write("lumevo.teacher", R"({"name":"replaced"})"));
  ASSERT_TRUE(to.write("lumevo.only.here", "1"));
  new_laptop.write("captures/20251231-b2.cap", "kept picture");
  auto restored = to.restore(file, new_laptop.path() / "captures", kJan1);
  ASSERT_TRUE(restored) << restored.error().message;

  const auto records = all(to);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].key, "lumevo.assessments");
  EXPECT_EQ(records[1].value, R"({"name":"Ana"})");
  std::ifstream picture(new_laptop.path() / "captures/20260101-a1.cap");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(picture), {}), "picture bytes");
  EXPECT_TRUE(fs::exists(new_laptop.path() / "captures/20251231-b2.cap"));

  // The store it replaced is a backup of its own, restorable the same way.
  EXPECT_EQ(restored->kept.parent_path(), new_laptop.path() / "backups");
  auto kept = check_backup(restored->kept);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->records, 2u);
  ASSERT_TRUE(to.restore(restored->kept, new_laptop.path() / "captures", kJan1 + std::chrono::seconds(1)));
  EXPECT_EQ(all(to)[0].key, "lumevo.only.here");
}

TEST(RecordBackup, ABackupThatFailsItsCheckIsRefusedAndTheStoreIsUnchanged) {
  TempDir dir, files;
  RecordStore store;
  ASSERT_TRUE(store.open(dir.path()));
  ASSERT_TRUE(store.write("lumevo.app", "{}"));
  const fs::path good = files.path() / "good.lumevo-backup";
  ASSERT_TRUE(store.write_backup(good, std::nullopt, kJan1));

  struct Case {
    const char* why;
    std::function<fs::path()> make;
    std::string_view refusal;
  };
  auto copy = [&](const char* name, const std::string& sql) {
    const fs::path file = files.path() / name;
    fs::copy_file(good, file);
    if (!sql.empty()) run_sql(file, sql);
    return file;
  };
  const Case cases[] = {
      {"no file", [&] { return files.path() / "missing"; }, "The backup file could not be found."},
      {"not a database",
       [&] { return files.write("text.lumevo-backup", std::string(8192, 'z')); },
       "This file is not a Lumevo backup."},
      {"another application's database",
       [&] {
         const fs::path f = files.path() / "other.db";
         run_sql(f, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
         return f;
       },
       "This file is not a Lumevo backup."},
      {"a record under a foreign key",
       [&] { return copy("key.lumevo-backup", "INSERT INTO records VALUES ('x', '1', '');"); },
       "This backup is damaged, so it cannot be used."},
      {"a record that is not JSON",
       [&] { return copy("json.lumevo-backup", "UPDATE records SET value = '{';"); },
       "This backup is damaged, so it cannot be used."},
      {"a capture name that leaves the folder",
       [&] {
         return copy("cap.lumevo-backup", "INSERT INTO captures VALUES ('../x.cap', x'00');");
       },
       "This backup is damaged, so it cannot be used."},
      {"a newer Lumevo's backup",
       [&] { return copy("newer.lumevo-backup", "PRAGMA user_version = 99;"); },
       "This backup was made by a newer Lumevo. Update Lumevo, then try again."},
      {"cut short",
       [&] {
         const fs::path f = copy("cut.lumevo-backup", "");
         fs::resize_file(f, fs::file_size(f) / 2);
         return f;
       },
       "This backup is damaged, so it cannot be used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const fs::path file = c.make();
    auto checked = check_backup(file);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().message, c.refusal);
    auto restored = store.restore(file, dir.path() / "captures", kJan1);
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().message, c.refusal);
    ASSERT_EQ(all(store).size(), 1u);
    EXPECT_EQ(all(store)[0].key, "lumevo.app");
  }
}

TEST(RecordBackup, OneDailyCopyADayAndTheSevenNewestKept) {
  TempDir dir;
  RecordStore store;
  ASSERT_TRUE(store.open(dir.path()));
  ASSERT_TRUE(store.write("lumevo.app", "{}"));
  EXPECT_EQ(store.back_up_if_due(kJan1).value(), true);
  EXPECT_EQ(store.back_up_if_due(kJan1 + std::chrono::hours(23)).value(), false);
  for (int day = 1; day <= 9; ++day)
    EXPECT_EQ(store.back_up_if_due(kJan1 + std::chrono::hours(24 * day)).value(), true);
  const auto kept = list_backups(dir.path() / "backups");
  ASSERT_EQ(kept.size(), kKeptBackups);
  EXPECT_EQ(kept.front().filename(), "20260110T000000Z-daily.lumevo-backup");
  EXPECT_EQ(kept.back().filename(), "20260104T000000Z-daily.lumevo-backup");
  EXPECT_TRUE(check_backup(kept.front()));
}

TEST(RecordBackup, ADamagedStoreAtStartIsOfferedTheNewestSoundBackup) {
  TempDir dir;
  {
    RecordStore store;
    ASSERT_TRUE(store.open(dir.path()));
    ASSERT_TRUE(store.write("lumevo.app", R"({"subject":"fbo"})"));
    ASSERT_TRUE(store.back_up_if_due(kJan1));
  }
  // A newer copy that is itself damaged is passed over.
  dir.write("backups/20260102T000000Z-daily.lumevo-backup", "garbage");
  dir.write("records/records.db", std::string(8192, 'g'));

  RecordStore store;
  ASSERT_TRUE(store.open(dir.path(), kJan1 + std::chrono::hours(48)));
  auto damage = store.damage();
  ASSERT_TRUE(damage);
  ASSERT_TRUE(damage->backup);
  EXPECT_EQ(damage->backup->file.filename(), "20260101T000000Z-daily.lumevo-backup");
  ASSERT_TRUE(store.restore(damage->backup->file, dir.path() / "captures"));
  EXPECT_EQ(all(store)[0].value, R"({"subject":"fbo"})");
  EXPECT_FALSE(store.damage());
}

}  // namespace
}  // namespace lumevo::records
