/*
 * Exercises the record store against real files in a temporary folder, checking both the answers
 * it gives and what a second store finds on disk. Two tests fork: one kills a separate writer
 * program once it has answered, the other fills a tiny disk that only the child can see. A helper
 * turns the store's read by prefix into a lookup of one exact key.
 */
#include "records/record_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "temp_dir.h"

namespace lumevo::records {
namespace {

namespace fs = std::filesystem;
using lumevo::testing::TempDir;

// read() matches by prefix, so the page may also hold longer keys and the loop picks the exact
// one. In key order it comes before its own extensions, so the first page is enough. A failed read
// and an absent key both give nullopt.
std::optional<std::string> value_of(const RecordStore& store, const std::string& key) {
  auto page = store.read(key);
  if (!page) return std::nullopt;
  for (const auto& r : page->records)
    if (r.key == key) return r.value;
  return std::nullopt;
}

TEST(RecordStore, ARecordWrittenJustBeforeTheWriterIsKilledIsThereAtTheNextStart) {
  TempDir dir;
  const std::string value = R"({"items":[1,2,3],"name":"Quiz 1"})";
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], 1);
    ::execl(LUMEVO_RECORDS_WRITER, LUMEVO_RECORDS_WRITER, dir.path().c_str(), "lumevo.assessments",
            value.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  char said[16] = {};
  // The parent has closed its own write end, so a child that dies without answering gives end of
  // file here instead of an endless wait. Reading one byte less than the buffer keeps the zero
  // terminator for ASSERT_STREQ.
  const ssize_t n = ::read(out[0], said, sizeof said - 1);
  ::close(out[0]);
  // Killed the moment it answered, as a power cut would.
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Checked only after the child is reaped, since a failed ASSERT returns at once and would leave
  // it running.
  ASSERT_GT(n, 0);
  ASSERT_STREQ(said, "saved\n");

  RecordStore again;
  ASSERT_TRUE(again.open(dir.path()));
  EXPECT_EQ(value_of(again, "lumevo.assessments"), value);
}

TEST(RecordStore, KeysAndValuesOutsideTheirLimitsAreRefusedAndNothingChanges) {
  TempDir dir;
  Limits limits;
  limits.key_bytes = 40;
  limits.value_bytes = 1000;
  RecordStore store(limits);
  ASSERT_TRUE(store.open(dir.path()));
  ASSERT_TRUE(store.write("lumevo.kept", "1"));

  struct Case {
    const char* why;
    std::string key;
    std::string value;
    std::string_view refusal;  // empty: kept
  };
  // The prefix takes 7 bytes, so 33 letters make a key of exactly 40 and 34 make 41. A value's two
  // quotes count too: 998 letters give 1000 bytes, 999 give 1001.
  const Case cases[] = {
      {"a plain record", "lumevo.teacher", R"({"name":"Ana"})", ""},
      {"a printer's name", "lumevo.print.reverse.HP LaserJet ñ", "\"1\"", ""},
      {"the longest key", "lumevo." + std::string(33, 'k'), "0", ""},
      {"the largest value", "lumevo.big", "\"" + std::string(998, 'v') + "\"", ""},
      {"a key one byte too long", "lumevo." + std::string(34, 'k'), "0", kBadKey},
      {"another application's key", "other.name", "0", kBadKey},
      {"the prefix alone", "lumevo.", "0", kBadKey},
      {"a line break in the key", "lumevo.a\nb", "0", kBadKey},
      {"a key that is not UTF-8", "lumevo.\xff", "0", kBadKey},
      {"a value one byte too large", "lumevo.big", "\"" + std::string(999, 'v') + "\"",
       kValueTooLarge},
      {"a value that is not JSON", "lumevo.kept", "{\"cut", kBadValue},
      {"an empty value", "lumevo.kept", "", kBadValue},
      {"a value that is not UTF-8", "lumevo.kept", "\"\xc3\"", kBadValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Taken before the write so that a refusal can be compared with it. For the oversized
    // lumevo.big this is the 1000-byte value an earlier case stored, so the order of the cases
    // matters.
    const auto before = value_of(store, c.key);
    auto written = store.write(c.key, c.value);
    if (c.refusal.empty()) {
      ASSERT_TRUE(written) << written.error().message;
      EXPECT_EQ(value_of(store, c.key), c.value);
    } else {
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().message, c.refusal);
      EXPECT_EQ(value_of(store, c.key), before);
    }
  }
  EXPECT_EQ(value_of(store, "lumevo.kept"), "1");
}

TEST(RecordStore, AStoreAtItsLimitRefusesToGrowButStillTakesSmallerRecords) {
  TempDir dir;
  Limits limits;
  limits.store_bytes = 256 * 1024;
  RecordStore store(limits);
  ASSERT_TRUE(store.open(dir.path()));
  // With its quotes a chunk is 30,722 bytes. Nine come to 276,498, more than the 262,144 allowed,
  // so the refusal is due well before the loop's bound of 20.
  const std::string chunk = "\"" + std::string(30 * 1024, 'x') + "\"";
  int kept = 0;
  Result<std::string> last = make_error("");
  for (; kept < 20; ++kept) {
    last = store.write("lumevo.a" + std::to_string(kept), chunk);
    if (!last) break;
  }
  ASSERT_FALSE(last);
  EXPECT_EQ(last.error().message, kStoreFull);
  EXPECT_GT(kept, 3);
  // kept stopped at the number of the refused record, so that key must be absent.
  EXPECT_FALSE(value_of(store, "lumevo.a" + std::to_string(kept)));
  // Making a record smaller, or taking one away, is always possible.
  EXPECT_TRUE(store.write("lumevo.a0", "\"small\""));
  EXPECT_TRUE(store.remove("lumevo.a1"));
}

TEST(RecordStore, ReadsByPrefixInKeyOrderAndInPiecesThatFitTheLimit) {
  TempDir dir;
  Limits limits;
  // Counting keys and values alone, two records of 22 + 32 bytes make 108; the third, 15 + 32,
  // would bring the sum to 155.
  limits.read_bytes = 120;  // two of the records below, not three
  RecordStore store(limits);
  ASSERT_TRUE(store.open(dir.path()));
  for (const char* key : {"lumevo.print.reverse.b", "lumevo.app", "lumevo.print.reverse.a",
                          "lumevo.printer", "lumevo.print.zz"})
    ASSERT_TRUE(store.write(key, "\"" + std::string(30, 'v') + "\""));

  auto first = store.read("lumevo.print.");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->records.size(), 2u);
  EXPECT_EQ(first->records[0].key, "lumevo.print.reverse.a");
  EXPECT_EQ(first->records[1].key, "lumevo.print.reverse.b");
  ASSERT_TRUE(first->next);
  // next is handed back as the starting point of the following read; its absence marks the end of
  // the listing.
  auto rest = store.read("lumevo.print.", *first->next);
  ASSERT_TRUE(rest);
  ASSERT_EQ(rest->records.size(), 1u);
  EXPECT_EQ(rest->records[0].key, "lumevo.print.zz");
  EXPECT_FALSE(rest->next);
}

TEST(RecordStore, OpensAStoreOfEveryEarlierSchemaAndLeavesANewerOneAlone) {
  struct Case {
    int version;
    bool opens;
  };
  // Version 0 is a database without a records table, the current version one that already holds a
  // record, and one above it a store that must be refused.
  for (const Case c : {Case{0, true}, Case{kSchemaVersion, true}, Case{kSchemaVersion + 1, false}}) {
    SCOPED_TRACE(c.version);
    TempDir dir;
    const fs::path file = dir.path() / "records" / "records.db";
    fs::create_directories(file.parent_path());
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      std::string sql = "PRAGMA user_version = " + std::to_string(c.version) + ";";
      if (c.version >= 1)
        sql += "CREATE TABLE records (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL,"
               " updated_at TEXT NOT NULL);"
               "INSERT INTO records VALUES ('lumevo.app', '{}', '2025-01-01T00:00:00.000Z');";
      else
        sql += "CREATE TABLE unrelated (x);";
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    RecordStore store;
    auto opened = store.open(dir.path());
    EXPECT_EQ(opened.ok(), c.opens);
    EXPECT_FALSE(store.damage());
    // A newer store is refused without being reported as damage, and the file stays under its own
    // name.
    if (!c.opens) {
      EXPECT_EQ(opened.error().message, kNewerStore);
      EXPECT_TRUE(fs::exists(file));
      continue;
    }
    EXPECT_TRUE(store.write("lumevo.mine", "[]"));
    EXPECT_EQ(value_of(store, "lumevo.mine"), "[]");
    if (c.version >= 1) {
      EXPECT_EQ(value_of(store, "lumevo.app"), "{}");
    }
  }
}

TEST(RecordStore, ADamagedStoreIsMovedAsideWithTheDateAndANewOneMade) {
  TempDir dir;
  {
    RecordStore store;
    ASSERT_TRUE(store.open(dir.path()));
    ASSERT_TRUE(store.write("lumevo.app", "{}"));
  }
  const fs::path file = dir.path() / "records" / "records.db";
  {
    // Opening for reading and writing keeps the rest of the file, where out alone would truncate
    // it. The 4096 bytes cover SQLite's header, so the file no longer looks like a database.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f << std::string(4096, '\x5a');
  }
  RecordStore store;
  const auto at = Clock::from_time_t(1767225600);  // 2026-01-01T00:00:00Z
  // The time is passed in so that the name of the moved file is known beforehand.
  ASSERT_TRUE(store.open(dir.path(), at));
  auto damage = store.damage();
  ASSERT_TRUE(damage);
  EXPECT_EQ(damage->moved_to, fs::path(file.string() + ".damaged-20260101T000000Z"));
  EXPECT_TRUE(fs::exists(damage->moved_to));
  EXPECT_FALSE(damage->backup);
  auto page = store.read("");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->records.empty());
  EXPECT_TRUE(store.write("lumevo.app", "{}"));
}

// Fills a small tmpfs under the store, in a mount namespace of the child's
// own, so nothing is left mounted whatever happens. The exit code says which
// step failed.
int full_disk_child(const fs::path& dir) {
  // Making a mount namespace needs privilege, which an ordinary user can gain by making a user
  // namespace with it, where the system allows that. 77 means the setup is impossible here, and
  // the parent turns it into a skip.
  if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
  // Private propagation over the whole tree keeps the tmpfs mounted next from showing outside the
  // child.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0) return 77;
  RecordStore store;
  if (!store.open(dir)) return 10;
  const std::string kept = "\"" + std::string(20 * 1024, 'k') + "\"";
  if (!store.write("lumevo.kept", kept)) return 11;
  {
    std::ofstream filler(dir / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  auto refused = store.write("lumevo.new", "\"" + std::string(200 * 1024, 'n') + "\"");
  if (refused) return 12;
  if (refused.error().message != kDiskFull) {
    std::fprintf(stderr, "%s\n", refused.error().message.c_str());
    return 13;
  }
  if (value_of(store, "lumevo.kept") != kept) return 14;
  // Opened while the disk is still full: what was kept must be readable without making room first,
  // and no part of the refused record may appear.
  RecordStore reopened;
  if (!reopened.open(dir)) return 15;
  if (value_of(reopened, "lumevo.kept") != kept || value_of(reopened, "lumevo.new")) return 16;
  // Room made again, the same write goes through.
  fs::remove(dir / "filler");
  if (!store.write("lumevo.new", "\"n\"")) return 17;
  return 0;
}

TEST(RecordStore, AFullDiskRefusesTheWriteAndLosesNothingAlreadyKept) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit skips destructors and the test framework's shutdown in the forked copy, so dir is left
  // to the parent.
  if (child == 0) ::_exit(full_disk_child(dir.path()));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace lumevo::records
