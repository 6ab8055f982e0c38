#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/atomic_file.h"

namespace lumevo {
namespace {

Error system_error(std::string_view stage, const std::filesystem::path& path, int code) {
  return make_error(std::string(stage) + " " + path.string() + ": " + std::strerror(code));
}

// Unique per process and call, so two writers of one target never share a
// temporary file.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  static std::atomic<unsigned long> counter{0};
  auto name = target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
              std::to_string(counter.fetch_add(1));
  return target.parent_path() / name;
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  const auto temp = temporary_beside(target);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return system_error("create", temp, errno);

  auto fail = [&](std::string_view stage, int code) -> Result<void> {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return system_error(stage, target, code);
  };

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("flush", errno);
  int closing = fd;
  fd = -1;
  if (::close(closing) != 0) return fail("close", errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("replace", errno);
  return {};
}

}  // namespace lumevo
