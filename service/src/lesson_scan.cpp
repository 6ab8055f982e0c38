#include "lesson_scan.h"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "common/log.h"

namespace fs = std::filesystem;

namespace lumevo::service {
namespace {

constexpr std::string_view kArea = "scan";

bool is_inside(const fs::path& root, const fs::path& target) {
  auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return r == root.end() && t != target.end();
}

bool is_hidden(const fs::path& path) {
  const std::string& text = path.native();
  const std::size_t slash = text.rfind('/');
  return slash != std::string::npos && slash + 1 < text.size() && text[slash + 1] == '.';
}

struct FileStat {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
};

bool stat_file(const fs::path& path, FileStat& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.size = static_cast<std::uint64_t>(st.st_size);
  out.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return true;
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
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return {};
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::array<unsigned char, 64 * 1024> buffer{};
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (n > 0) crypto_hash_sha256_update(&state, buffer.data(), n);
    if (n < buffer.size()) {
      if (std::ferror(file.get()) != 0) return {};
      break;
    }
  }
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

LessonScanner::LessonScanner(fs::path root) : root_(fs::canonical(root)) {
  // Safe to call from several threads and more than once.
  if (sodium_init() < 0) log::error(kArea, "libsodium could not start");
}

std::vector<LessonFile> LessonScanner::scan() {
  std::vector<LessonFile> files;
  std::unordered_map<std::string, Cached> next_cache;
  next_cache.reserve(cache_.size());
  files.reserve(cache_.size());
  hashed_last_scan_ = 0;

  std::error_code ec;
  const fs::path subjects = root_ / "subjects";
  const fs::path real_subjects = fs::canonical(subjects, ec);
  if (ec || !is_inside(root_, real_subjects) || !fs::is_directory(real_subjects, ec)) {
    cache_.clear();
    return files;
  }

  const std::size_t key_start = root_.native().size() + (root_.native().back() == '/' ? 0 : 1);
  fs::recursive_directory_iterator it(subjects, fs::directory_options::skip_permission_denied, ec);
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

    // The walk starts at root_/subjects, so every entry's path begins with root_
    // and a separator; cutting the text is much cheaper than path arithmetic.
    std::string key = entry.path().native().substr(key_start);
    Cached cached;
    auto hit = cache_.find(key);
    if (hit != cache_.end() && hit->second.path.native() == target->native() && hit->second.size == st.size &&
        hit->second.mtime_ns == st.mtime_ns) {
      cached = std::move(hit->second);
    } else {
      cached = Cached{*target, st.size, st.mtime_ns, sha256_of_file(*target)};
      ++hashed_last_scan_;
      if (cached.sha256.empty()) {
        log::warn(kArea, "could not read " + target->string());
        continue;
      }
    }
    files.push_back(LessonFile{key, cached.path, cached.size, cached.sha256});
    next_cache.emplace(std::move(key), std::move(cached));
  }
  if (ec) log::warn(kArea, "walk " + subjects.string() + ": " + ec.message());

  cache_ = std::move(next_cache);
  std::sort(files.begin(), files.end(),
            [](const LessonFile& a, const LessonFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace lumevo::service
