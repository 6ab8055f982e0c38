/*
 * Writes a lessons folder out as a signed list plus one file per distinct content, named by its
 * SHA-256. publish_lessons takes the list text from ContentService, copies each file it names that
 * `out` does not already hold, and writes the list after them. Both kinds of write go through
 * replace_file, so a name in `out` changes only once its new bytes are complete. An error stops
 * the run; files already copied stay and are reused by the next one.
 */
#include "publish.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "content_service.h"
#include "core/json.h"
#include "core/sha256.h"

namespace lumevo::service {
namespace {

Error system_error(std::string_view stage, const std::filesystem::path& path, int code) {
  return make_error(std::string(stage) + " " + path.string() + ": " + std::strerror(code));
}

// write may take only part of the bytes: of 1,000 it may accept 600, and the loop then offers the
// other 400. On false, errno still holds the reason for the caller's message.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `target` whole: beside it first, flushed, then renamed over it.
// `fill` writes the bytes into the open descriptor and answers the error.
template <typename Fill>
Result<void> replace_file(const std::filesystem::path& target, Fill fill) {
  // In the same folder as the target, because rename replaces a file in one step only within one
  // file system. The process id keeps two publishes running at once from sharing a temporary file.
  const std::filesystem::path temporary = target.string() + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return system_error("create", temporary, errno);
  Result<void> filled = fill(fd);
  // Flushed before the rename, so that after a crash the final name does not stand for bytes that
  // had not reached the disk.
  if (filled && ::fsync(fd) != 0) filled = system_error("flush", temporary, errno);
  // The descriptor is closed whatever happened before, but a close error is reported only if
  // nothing failed earlier, so the first cause is kept.
  if (::close(fd) != 0 && filled) filled = system_error("close", temporary, errno);
  if (filled && ::rename(temporary.c_str(), target.c_str()) != 0)
    filled = system_error("rename", target, errno);
  if (!filled) ::unlink(temporary.c_str());
  return filled;
}

// Whether `path` already holds bytes of this digest (a file kept from an
// earlier publish): checked, not assumed, since a folder on a USB drive
// may have been damaged since.
bool holds(const std::filesystem::path& path, std::uint64_t size, const std::string& digest) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) != size)
    return false;
  // The size was compared first because it is cheap, while this reads the whole file. An
  // unreadable file hashes to an empty text, which matches no digest, and is written anew.
  return sha256_of_file(path) == digest;
}

}  // namespace

Result<PublishReport> publish_lessons(const std::filesystem::path& lessons,
                                      const minisign::SecretKey& key,
                                      const std::filesystem::path& out) {
  std::error_code ec;
  if (!std::filesystem::is_directory(lessons, ec))
    return make_error("lessons folder " + lessons.string() + ": not a folder");
  ContentService content(lessons, key);
  auto list_text = content.content();
  if (!list_text) return Error::wrap("manifest", list_text.error());
  // Parsed only to learn the names and digests. The text itself is kept and written unchanged at
  // the end, since a signature covers exact bytes.
  const Json list = Json::parse(*list_text);

  const std::filesystem::path files_folder = out / kPublishedFiles;
  std::filesystem::create_directories(files_folder, ec);
  if (ec) return make_error("create " + files_folder.string() + ": " + ec.message());

  PublishReport report;
  report.version = list.value("version", "");
  report.date = list.value("date", "");
  for (const Json& entry : list["files"]) {
    const std::string path = entry["path"].get<std::string>();
    const std::string digest = entry["sha256"].get<std::string>();
    ++report.files;
    const std::filesystem::path target = files_folder / digest;
    auto file = content.find(path);
    if (!file) return make_error("read " + path + ": no longer in the lessons folder");
    // Also skips a second lesson with the same bytes: two equal files among three count as 3 in
    // `files` but 2 in `copied` when `out` starts empty.
    if (holds(target, file->size, digest)) continue;
    FileHandle in = open_scanned(*file);
    if (!in) return make_error("read " + file->path.string() + ": changed while publishing");
    auto copied = replace_file(target, [&](int fd) -> Result<void> {
      // Hashed while it is copied, so the digest covers the very bytes written. A mismatch makes
      // replace_file delete the temporary file, and the target stays as it was.
      Sha256 hash;
      std::vector<char> buffer(1 << 20);
      std::uint64_t total = 0;
      for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return system_error("read", file->path, errno);
        if (n == 0) break;
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        hash.update(bytes);
        total += bytes.size();
        if (!write_all(fd, bytes)) return system_error("write", target, errno);
      }
      // The signed list promises these bytes: a file edited while it was
      // copied would make every app refuse the folder.
      if (total != file->size || hash.hex() != digest)
        return make_error("read " + file->path.string() + ": changed while publishing");
      return {};
    });
    if (!copied) return copied.error();
    ++report.copied;
    report.bytes += file->size;
  }
  const std::filesystem::path list_path = out / kPublishedList;
  // Last on purpose: until this rename an earlier list stays in force, and the new one appears
  // only when each file it names is in place.
  auto written = replace_file(list_path, [&](int fd) -> Result<void> {
    if (!write_all(fd, *list_text)) return system_error("write", list_path, errno);
    return {};
  });
  if (!written) return written.error();
  return report;
}

}  // namespace lumevo::service
