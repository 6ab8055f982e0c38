#include "lesson_scan.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "core/log.h"
#include "core/sha256.h"
#include "core/signed_file_list.h"

namespace fs = std::filesystem;

namespace lumevo::service {
namespace {

constexpr std::string_view kArea = "scan";

bool is_inside(const fs::path& root, const fs::path& target) {
  auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return r == root.end() && t != target.end();
}

// A name for the log with its line breaks shown, not made.
std::string printable(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

bool is_hidden(const fs::path& path) {
  const std::string& text = path.native();
  const std::size_t slash = text.rfind('/');
  return slash != std::string::npos && slash + 1 < text.size() && text[slash + 1] == '.';
}

struct FileStat {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

FileStat to_file_stat(const struct stat& st) {
  return FileStat{static_cast<std::uint64_t>(st.st_size),
                  static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                  st.st_dev, st.st_ino};
}

// `path` is a regular file itself, never a link to one (links were resolved
// to their canonical target before).
bool stat_file(const fs::path& path, FileStat& out) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = to_file_stat(st);
  return true;
}

// Opens without following a link anywhere on the way. The paths a scan lists
// hold no links (the folder is canonical, links to lessons are resolved and
// linked folders are not walked), so a link met now was put there since, in
// the file's place or a folder's. Where openat2 is missing, O_NOFOLLOW
// still guards the file itself and the identity checks catch the rest.
// O_NONBLOCK: a fifo swapped in would otherwise hold the open until a writer came.
FileHandle open_no_follow(const fs::path& path) {
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  // Some container filters answer EPERM for a call they do not know.
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return FileHandle(static_cast<int>(fd));
  return FileHandle(::open(path.c_str(), static_cast<int>(how.flags)));
}

std::string sha256_of_fd(int fd) {
  Sha256 digest;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (n == 0) break;
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  return digest.hex();
}

// Hashes the file at `path` when it is still the one `expected` describes, so
// the hash, size and identity listed all belong to the same bytes.
std::string sha256_if_same(const fs::path& path, const FileStat& expected) {
  FileHandle file = open_no_follow(path);
  struct stat st {};
  if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const FileStat now = to_file_stat(st);
  if (now.device != expected.device || now.inode != expected.inode || now.size != expected.size ||
      now.mtime_ns != expected.mtime_ns)
    return {};
  return sha256_of_fd(file.get());
}

// Where a directory entry's bytes live, or nothing when the entry is not a
// lesson file: links are followed only to regular files inside the folder.
std::optional<fs::path> lesson_target(const fs::path& root, const fs::directory_entry& entry) {
  std::error_code ec;
  const fs::file_status own = entry.symlink_status(ec);
  if (ec) return std::nullopt;
  if (fs::is_regular_file(own)) return entry.path();
  if (!fs::is_symlink(own)) return std::nullopt;
  fs::path target = fs::canonical(entry.path(), ec);
  if (ec) return std::nullopt;  // a dangling link
  if (!is_inside(root, target)) {
    log::debug(kArea, "skipped a link that leaves the lessons folder: " + entry.path().string());
    return std::nullopt;
  }
  if (!fs::is_regular_file(target, ec)) return std::nullopt;
  return target;
}

}  // namespace

std::string sha256_of_file(const fs::path& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return {};
  return sha256_of_fd(file.get());
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle open_scanned(const LessonFile& file) {
  FileHandle handle = open_no_follow(file.path);
  struct stat st {};
  if (!handle || ::fstat(handle.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (st.st_dev != file.device || st.st_ino != file.inode ||
      static_cast<std::uint64_t>(st.st_size) != file.size)
    return {};
  return handle;
}

LessonScanner::LessonScanner(fs::path root) : root_(fs::canonical(root)) {}

std::vector<LessonFile> LessonScanner::scan() {
  std::vector<LessonFile> files;
  std::unordered_map<std::string, Cached> next_cache;
  std::unordered_set<std::string> next_refused;
  next_cache.reserve(cache_.size());
  files.reserve(cache_.size());
  hashed_last_scan_ = 0;

  std::error_code ec;
  const fs::path subjects = root_ / "subjects";
  const fs::path real_subjects = fs::canonical(subjects, ec);
  if (ec || !is_inside(root_, real_subjects) || !fs::is_directory(real_subjects, ec)) {
    cache_.clear();
    refused_.clear();
    return files;
  }

  // The walk goes through the real folder, so the paths listed hold no link
  // even when "subjects" is one (to a folder inside).
  const std::size_t key_start = real_subjects.native().size();
  fs::recursive_directory_iterator it(real_subjects, fs::directory_options::skip_permission_denied,
                                      ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    if (is_hidden(entry.path())) {
      // Hidden folders (.git, editors' folders) are skipped with everything in them.
      it.disable_recursion_pending();
      continue;
    }
    const std::optional<fs::path> target = lesson_target(root_, entry);
    if (!target) continue;
    FileStat st;
    if (!stat_file(*target, st)) continue;

    // Every entry's path begins with the real subjects folder, then a separator;
    // cutting the text is much cheaper than path arithmetic.
    std::string key = "subjects" + entry.path().native().substr(key_start);
    if (!listable_path(key)) {
      // The app rebuilds the signed list as text, one line a file, and
      // refuses a list whose names break a line: one such file would stop
      // every download. It is left out; the person who named it is told once.
      if (refused_.insert(key).second)
        log::warn(kArea, "left out a file whose name holds a line break: " + printable(key));
      next_refused.insert(std::move(key));
      continue;
    }
    Cached cached;
    auto hit = cache_.find(key);
    if (hit != cache_.end() && hit->second.path.native() == target->native() &&
        hit->second.size == st.size && hit->second.mtime_ns == st.mtime_ns &&
        hit->second.device == st.device && hit->second.inode == st.inode) {
      cached = std::move(hit->second);
    } else {
      cached =
          Cached{*target, st.size, st.mtime_ns, st.device, st.inode, sha256_if_same(*target, st)};
      ++hashed_last_scan_;
      if (cached.sha256.empty()) {
        log::warn(kArea, "could not read " + target->string() + ", or it changed while being read");
        continue;
      }
    }
    files.push_back(
        LessonFile{key, cached.path, cached.size, cached.sha256, cached.device, cached.inode,
                   cached.mtime_ns});
    next_cache.emplace(std::move(key), std::move(cached));
  }
  if (ec) log::warn(kArea, "walk " + subjects.string() + ": " + ec.message());

  cache_ = std::move(next_cache);
  refused_ = std::move(next_refused);
  std::sort(files.begin(), files.end(),
            [](const LessonFile& a, const LessonFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace lumevo::service
