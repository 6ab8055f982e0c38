// The lesson files a lessons folder offers: every regular file under
// "subjects/", keyed by its path with "/", with its SHA-256 and size.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lumevo::service {

struct LessonFile {
  std::string key;             // "subjects/fbo/decks/fbo-t1w1.js"
  std::filesystem::path path;  // where the bytes are read from (a link's target)
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
  // The file that was hashed: whatever sits at `path` later must be this one.
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t mtime_ns = 0;  // when it last changed: the newest dates the list
};

// SHA-256 of a file's bytes as lower-case hex; empty when it cannot be read.
std::string sha256_of_file(const std::filesystem::path& path);

// An open file descriptor, closed when it goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Opens the file a scan listed for reading, or nothing when what is there now
// is not that file: a link put in its place is not followed, and a file
// replaced, grown or shrunk since the scan is refused until the next scan.
FileHandle open_scanned(const LessonFile& file);

// Walks the folder on every call; a file whose (key, size, mtime) is unchanged
// since the last walk keeps its hash, so a walk over unchanged lessons costs
// one stat per file. A file whose name holds a line break is left out (and
// logged once), since no signed list can name it. Not thread-safe: the owner serialises calls.
class LessonScanner {
 public:
  // `root` must be an existing folder; it is made canonical once here so that
  // links can be checked against it.
  explicit LessonScanner(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // Files in ascending byte order of their keys.
  std::vector<LessonFile> scan();

  // Makes the next scan hash every file again, for edits that kept a file's
  // size and modification time (copies that preserve times, clock changes).
  void forget_hashes() { cache_.clear(); }

  // How many files the last scan had to hash (0 when nothing changed).
  std::size_t hashed_last_scan() const { return hashed_last_scan_; }

 private:
  struct Cached {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::string sha256;
  };

  std::filesystem::path root_;
  std::unordered_map<std::string, Cached> cache_;
  std::unordered_set<std::string> refused_;  // left out by the last walk, already logged
  std::size_t hashed_last_scan_ = 0;
};

}  // namespace lumevo::service
