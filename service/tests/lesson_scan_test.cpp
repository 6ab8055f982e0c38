/*
 * Checks a LessonScanner's listing against real files and links in temporary folders, then checks
 * open_scanned against what the listing recorded. A scan turns the tree under subjects into
 * LessonFile records holding key, path, size, SHA-256, device and inode, and open_scanned later
 * uses such a record to decide whether the path still leads to the same file. Tests that call scan
 * more than once on one scanner also cover the hashes it remembers between walks. Those tests
 * depend on the order of steps: scan, change the disk, then scan or open again.
 */
#include "lesson_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace lumevo::service {
namespace {

using test_support::kSha256Abc;
using test_support::kSha256Empty;
using test_support::TempFolder;

// The pointer points into `files`, so it is good only while that vector lives unchanged. A key
// that is not listed gives nullptr.
const LessonFile* find_key(const std::vector<LessonFile>& files, std::string_view key) {
  auto it =
      std::find_if(files.begin(), files.end(), [&](const LessonFile& f) { return f.key == key; });
  return it == files.end() ? nullptr : &*it;
}

// One tree mixes files that belong in the list with ones that must stay out: files above subjects,
// dot names, and links of several kinds.
TEST(LessonScan, ListsOnlyLessonFilesUnderSubjects) {
  TempFolder lessons;
  TempFolder outside;
  outside.write("secret.txt", "top secret");
  lessons.write("manifest.json", "{}");
  lessons.write("README.md", "about");
  lessons.write("subjects/fbo/decks/fbo-t1w1.js", "abc");
  lessons.write("subjects/fbo/lessons/content/fbo-t1w1s1.js", "x");
  // An empty file still counts as a lesson file and must be listed.
  lessons.write("subjects/fbo/pictures/plate.webp", "");
  lessons.write("subjects/fbo/.draft.js", "x");
  lessons.write("subjects/.git/config", "x");
  lessons.write("subjects/fbo/name with space.js", "x");
  // The link itself has an ordinary lesson name, so only where it leads can keep it out.
  fs::create_symlink(outside.path() / "secret.txt", lessons.path() / "subjects/fbo/leak.js");
  fs::create_symlink(outside.path(), lessons.path() / "subjects/outside-folder");
  fs::create_symlink(lessons.path() / "subjects/fbo/decks/fbo-t1w1.js",
                     lessons.path() / "subjects/fbo/alias.js");
  // The target is never created. The scan has to pass over such a link and still list the rest.
  fs::create_symlink(lessons.path() / "subjects/fbo/missing.js",
                     lessons.path() / "subjects/fbo/dangling.js");
  fs::create_symlink(lessons.path() / "subjects/fbo/decks",
                     lessons.path() / "subjects/fbo/decks-link");

  const std::vector<LessonFile> files = LessonScanner(lessons.path()).scan();

  struct Case {
    const char* key;
    bool listed;
  };
  const Case cases[] = {
      {"subjects/fbo/decks/fbo-t1w1.js", true},
      {"subjects/fbo/lessons/content/fbo-t1w1s1.js", true},
      {"subjects/fbo/pictures/plate.webp", true},
      {"subjects/fbo/name with space.js", true},
      {"subjects/fbo/alias.js", true},  // a link that stays inside the folder
      {"manifest.json", false},
      {"README.md", false},
      {"subjects/fbo/.draft.js", false},
      {"subjects/.git/config", false},
      {"subjects/fbo/leak.js", false},
      {"subjects/outside-folder/secret.txt", false},
      {"subjects/fbo/dangling.js", false},
      {"subjects/fbo/decks-link/fbo-t1w1.js", false},  // linked folders are not walked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_key(files, c.key) != nullptr, c.listed) << c.key;
  }
  // The loop checks only the keys named in the table. The count matches its five true rows, so an
  // unexpected extra key fails here.
  EXPECT_EQ(files.size(), 5u);
}

// The line break in the second name sits in a folder name. Printed one key per line, its tail
// would read as an entry of its own, "0 0 subjects/fbo/c.js". A lone carriage return is left out
// as well.
TEST(LessonScan, ANameWithALineBreakIsLeftOutAndTheRestListed) {
  TempFolder lessons;
  lessons.write("subjects/fbo/a.js", "abc");
  lessons.write("subjects/fbo/b\n0 0 subjects/fbo/c.js", "x");
  lessons.write("subjects/fbo/d\r.js", "x");
  lessons.write("subjects/fbo/e.js", "");
  LessonScanner scanner(lessons.path());
  // The second walk uses the same scanner, which by then remembers hashes, and must leave out the
  // same names.
  for (int walk = 0; walk < 2; ++walk) {
    std::vector<std::string> keys;
    for (const auto& file : scanner.scan()) keys.push_back(file.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"subjects/fbo/a.js", "subjects/fbo/e.js"})) << walk;
  }
}

// Keys sort by the bytes of the whole key, not folder by folder. '-' (0x2D) comes before '/'
// (0x2F), so a-b/x.js precedes everything in a/, and 'Y' (0x59) comes before 'y' (0x79).
TEST(LessonScan, KeysAreSortedAndCarryHashAndSize) {
  TempFolder lessons;
  lessons.write("subjects/b/z.js", "abc");
  lessons.write("subjects/a/y.js", "");
  lessons.write("subjects/a/Y.js", "abc");
  lessons.write("subjects/a-b/x.js", "abc");

  const std::vector<LessonFile> files = LessonScanner(lessons.path()).scan();

  std::vector<std::string> keys;
  for (const LessonFile& f : files) keys.push_back(f.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"subjects/a-b/x.js", "subjects/a/Y.js",
                                            "subjects/a/y.js", "subjects/b/z.js"}));
  const LessonFile* abc = find_key(files, "subjects/b/z.js");
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(abc->sha256, kSha256Abc);
  EXPECT_EQ(abc->size, 3u);
  const LessonFile* empty = find_key(files, "subjects/a/y.js");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->sha256, kSha256Empty);
  EXPECT_EQ(empty->size, 0u);
}

TEST(LessonScan, HashesLargeFilesAcrossReadChunks) {
  TempFolder lessons;
  // Past the 64 KiB read buffer, so the digest spans several reads.
  const fs::path file = lessons.write("subjects/a/big.bin", std::string(200'000, 'q'));
  const std::vector<LessonFile> files = LessonScanner(lessons.path()).scan();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size, 200'000u);
  // Both digests could agree by having hashed nothing, which the check against the empty digest
  // rules out. At 200,000 bytes the buffer fills three times (196,608 bytes) and 3,392 bytes
  // remain for a last read.
  EXPECT_EQ(files[0].sha256, sha256_of_file(file));
  EXPECT_NE(files[0].sha256, kSha256Empty);
}

// hashed_last_scan speaks of the latest scan alone and is no running total: 5 for the first walk,
// 0 when nothing changed, 1 after one edit.
TEST(LessonScan, RehashesOnlyFilesThatChanged) {
  TempFolder lessons;
  for (int i = 0; i < 5; ++i) lessons.write("subjects/a/f" + std::to_string(i) + ".js", "abc");
  LessonScanner scanner(lessons.path());
  ASSERT_EQ(scanner.scan().size(), 5u);
  EXPECT_EQ(scanner.hashed_last_scan(), 5u);

  scanner.scan();
  EXPECT_EQ(scanner.hashed_last_scan(), 0u);

  // The content grows from 3 to 7 bytes, so the edit differs in size even if both writes fall on
  // the same file time.
  lessons.write("subjects/a/f2.js", "changed");
  const std::vector<LessonFile> files = scanner.scan();
  EXPECT_EQ(scanner.hashed_last_scan(), 1u);
  EXPECT_EQ(find_key(files, "subjects/a/f2.js")->size, 7u);
}

// Pins down the limit of the remembered hashes: an edit in place that keeps size and time goes
// unseen until forget_hashes is called.
TEST(LessonScan, EditKeepingSizeAndTimeIsSeenOnlyAfterForgettingHashes) {
  TempFolder lessons;
  const fs::path file = lessons.write("subjects/a/f.js", "abc");
  LessonScanner scanner(lessons.path());
  scanner.scan();
  // The time must be read before the rewrite, which would move it, and is put back afterwards.
  const auto mtime = fs::last_write_time(file);
  lessons.write("subjects/a/f.js", "xyz");
  fs::last_write_time(file, mtime);

  // The old digest is the expected answer here, although the file already holds "xyz".
  EXPECT_EQ(scanner.scan()[0].sha256, kSha256Abc);
  scanner.forget_hashes();
  EXPECT_EQ(scanner.scan()[0].sha256, sha256_of_file(file));
  // Shows that the rewrite really changed the content; without that, the two checks above would
  // prove nothing.
  EXPECT_NE(sha256_of_file(file), kSha256Abc);
}

// Neither a missing subjects folder nor one that links out of the lessons folder is an error for
// the caller: both give an empty list.
TEST(LessonScan, SubjectsMissingOrLinkedOutsideListNothing) {
  TempFolder lessons;
  EXPECT_TRUE(LessonScanner(lessons.path()).scan().empty());

  TempFolder outside;
  outside.write("a/f.js", "abc");
  fs::create_symlink(outside.path(), lessons.path() / "subjects");
  EXPECT_TRUE(LessonScanner(lessons.path()).scan().empty());
}

// subjects itself may be a link as long as it stays inside the lessons folder, unlike linked
// folders further down. Keys keep the name subjects and do not show the 2026 folder behind it.
TEST(LessonScan, SubjectsLinkedInsideAreListedAndOpen) {
  TempFolder lessons;
  lessons.write("2026/subjects/a/f.js", "abc");
  fs::create_symlink(lessons.path() / "2026/subjects", lessons.path() / "subjects");
  const std::vector<LessonFile> files = LessonScanner(lessons.path()).scan();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].key, "subjects/a/f.js");
  EXPECT_EQ(files[0].sha256, kSha256Abc);
  EXPECT_TRUE(open_scanned(files[0]));
}

// The same scanner is used for both walks, so a file it remembers from the first must not come
// back in the second.
TEST(LessonScan, RemovedFileLeavesTheList) {
  TempFolder lessons;
  lessons.write("subjects/a/keep.js", "abc");
  const fs::path gone = lessons.write("subjects/a/gone.js", "abc");
  LessonScanner scanner(lessons.path());
  ASSERT_EQ(scanner.scan().size(), 2u);
  fs::remove(gone);
  const std::vector<LessonFile> files = scanner.scan();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].key, "subjects/a/keep.js");
}

// Size and time match the old file, so the new inode is what tells the two apart. An edit in place
// keeps the inode, which is why the earlier test gets the old hash.
TEST(LessonScan, AFileReplacedWithTheSameSizeAndTimeIsHashedAgain) {
  TempFolder lessons;
  const fs::path file = lessons.write("subjects/a/f.js", "abc");
  LessonScanner scanner(lessons.path());
  ASSERT_EQ(scanner.scan()[0].sha256, kSha256Abc);
  // What a copy that keeps times does: a new file renamed over the old one.
  const fs::path next = lessons.write("subjects/a/.f.js.part", "xyz");
  fs::last_write_time(next, fs::last_write_time(file));
  fs::rename(next, file);

  const std::vector<LessonFile> files = scanner.scan();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].sha256, sha256_of_file(file));
  // The word struct is needed because the function stat has the same name and would hide the type.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(files[0].inode, st.st_ino);
  EXPECT_EQ(files[0].device, st.st_dev);
}

// Each row changes a scanned file in one way and says whether its old record may still open it. A
// handle is given only while the path leads to the same regular file at the recorded size.
TEST(LessonScan, OpensOnlyTheFileThatWasScanned) {
  TempFolder lessons;
  TempFolder outside;
  // The same size as every lesson file below, so size alone tells nothing.
  const fs::path secret = outside.write("secret.js", "xyz");
  outside.write("folder/f.js", "xyz");

  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> change;  // applied after the scan
    bool opens;
  };
  // The returned lambda keeps its own copy of the target, because the path passed in may be a
  // temporary that is gone when the change runs.
  auto replace_with_link_to = [](const fs::path& target) {
    return [target](const fs::path& file) {
      fs::remove(file);
      fs::create_symlink(target, file);
    };
  };
  // Row i works on subjects/i/f.js. The link inside points at row 0's file, which stays untouched.
  // Rewriting in place keeps inode and size at 3 bytes, so that file still opens although its
  // content no longer matches the recorded hash.
  const Case cases[] = {
      {"untouched", [](const fs::path&) {}, true},
      {"rewritten in place", [](const fs::path& file) { std::ofstream(file) << "xyz"; }, true},
      {"a link to a file outside", replace_with_link_to(secret), false},
      {"a link to a lesson inside", replace_with_link_to(lessons.path() / "subjects/0/f.js"),
       false},
      {"its folder a link outside",
       [&](const fs::path& file) {
         // The last part of the path is still a regular file of the right name and size; only the
         // folder above it has become a link.
         fs::remove_all(file.parent_path());
         fs::create_symlink(outside.path() / "folder", file.parent_path());
       },
       false},
      {"another file renamed over it",
       [&](const fs::path& file) {
         // The new file is made while the old one still exists, so the two cannot share an inode
         // number.
         const fs::path next = file.parent_path() / ".next";
         std::ofstream(next) << "xyz";
         fs::rename(next, file);
       },
       false},
      {"grown", [](const fs::path& file) { std::ofstream(file, std::ios::app) << "more"; }, false},
      {"a fifo",
       [](const fs::path& file) {
         // Opening a fifo for reading normally blocks until a writer comes, so a plain open would
         // hang the test here.
         fs::remove(file);
         ::mkfifo(file.c_str(), 0600);
       },
       false},
      {"removed", [](const fs::path& file) { fs::remove(file); }, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A folder for each row keeps changes apart, even the one that removes the whole folder.
    lessons.write("subjects/" + std::to_string(i) + "/f.js", "abc");
  }
  const std::vector<LessonFile> files = LessonScanner(lessons.path()).scan();
  ASSERT_EQ(files.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const LessonFile* file = find_key(files, "subjects/" + std::to_string(i) + "/f.js");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(open_scanned(*file));  // still the scanned file before the change
    cases[i].change(file->path);
    const FileHandle handle = open_scanned(*file);
    EXPECT_EQ(static_cast<bool>(handle), cases[i].opens);
    if (handle) {
      char bytes[8] = {};
      // Eight bytes are asked for and exactly three must come back, which shows that the handle
      // can be read and the file has its scanned length.
      EXPECT_EQ(::pread(handle.get(), bytes, sizeof bytes, 0), 3);
    }
  }
}

TEST(LessonScan, NeverOpensThroughALinkedFolder) {
  // What a scan racing a folder swap could record: the path it walked, with
  // the identity of the file that path led to once the folder was a link.
  TempFolder lessons;
  TempFolder outside;
  const fs::path secret = outside.write("folder/f.js", "xyz");
  fs::create_directories(lessons.path() / "subjects");
  fs::create_symlink(outside.path() / "folder", lessons.path() / "subjects/a");
  struct stat st {};
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  // Size, device and inode all match the file outside, so the linked folder in the path is the
  // only reason left to refuse.
  const LessonFile raced{"subjects/a/f.js", lessons.path() / "subjects/a/f.js", 3, "", st.st_dev,
                         st.st_ino};

  EXPECT_FALSE(open_scanned(raced));
}

}  // namespace
}  // namespace lumevo::service
