#include "update_feed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "core/json.h"
#include "core/log.h"

namespace lumevo::service {
namespace {

constexpr std::string_view kArea = "updates";
// Release names are short; the bound keeps the pattern cheap and the log tidy.
constexpr std::size_t kMaxName = 128;

void refuse(httplib::Response& res, int status, std::string_view reason, std::string_view error) {
  res.status = status;
  res.set_content(OrderedJson{{"reason", reason}, {"error", error}}.dump(), "application/json");
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string content_type_of(std::string_view name) {
  if (ends_with(name, ".json")) return "application/json";
  if (ends_with(name, ".minisig") || ends_with(name, ".txt") || ends_with(name, ".sha256"))
    return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<UpdateFeed> UpdateFeed::open(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return make_error("updates folder " + dir.string() + ": " + std::strerror(errno));
  return UpdateFeed(fd);
}

UpdateFeed::UpdateFeed(UpdateFeed&& other) noexcept : dir_fd_(std::exchange(other.dir_fd_, -1)) {}

UpdateFeed& UpdateFeed::operator=(UpdateFeed&& other) noexcept {
  if (this != &other) {
    if (dir_fd_ >= 0) ::close(dir_fd_);
    dir_fd_ = std::exchange(other.dir_fd_, -1);
  }
  return *this;
}

UpdateFeed::~UpdateFeed() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

bool UpdateFeed::servable_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxName || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '+' || c == '-';
  });
}

std::vector<ExtraRoute> UpdateFeed::routes() const {
  // Any one path segment is taken here, so a name the feed does not serve is
  // answered by the feed's own 404 rather than the server's.
  ExtraRoute file{ExtraRoute::Method::Get, std::string(kUpdatesPrefix) + "([^/]+)",
                  [this](const httplib::Request& req, const std::string&, httplib::Response& res) {
                    serve(req.matches[1].str(), res);
                  }};
  return {std::move(file)};
}

void UpdateFeed::serve(const std::string& name, httplib::Response& res) const {
  constexpr std::string_view kNotHere = "There is no such release file.";
  if (!servable_name(name)) {
    refuse(res, 404, "not-found", kNotHere);
    return;
  }
  // Opened relative to the folder and without following a link: the name has
  // no slash, so this is a file directly in the folder or nothing.
  auto file = std::make_shared<Fd>(
      ::openat(dir_fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (file->fd < 0 && errno == ELOOP) log::warn(kArea, "not following the link " + name);
    refuse(res, 404, "not-found", kNotHere);
    return;
  }
  // The feed is read again on every check, so a newly published one is seen at once.
  if (name == "latest.json") res.set_header("Cache-Control", "no-cache");
  res.status = 200;
  const auto size = static_cast<std::size_t>(st.st_size);
  res.set_content_provider(size, content_type_of(name),
                           [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
                             const ssize_t n = ::pread(file->fd, buffer.data(), buffer.size(),
                                                       static_cast<off_t>(offset));
                             // Shrunk or unreadable: cut the answer short, so
                             // the client sees fewer bytes than it was told.
                             if (n <= 0) return false;
                             return sink.write(buffer.data(), static_cast<std::size_t>(n));
                           });
}

}  // namespace lumevo::service
