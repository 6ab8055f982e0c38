#include "update/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "update/feed.h"

namespace lumevo::update {
namespace {

struct Transfer {
  int fd = -1;
  std::uint64_t done = 0;
  std::uint64_t max_bytes = 0;
  DownloadProgress* progress = nullptr;
  CURL* curl = nullptr;
  bool too_large = false;
  bool write_failed = false;
  int write_errno = 0;
};

std::uint64_t content_length(CURL* curl) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
      length < 0)
    return 0;
  return static_cast<std::uint64_t>(length);
}

std::size_t write_piece(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  // An error page is not written: only its status counts.
  if (status < 200 || status > 299) return bytes;
  const std::uint64_t total = content_length(t.curl);
  if (t.done + bytes > t.max_bytes || (total > 0 && t.done + bytes > total)) {
    t.too_large = true;
    return 0;  // stops the transfer
  }
  for (std::size_t written = 0; written < bytes;) {
    const ssize_t n = ::write(t.fd, data + written, bytes - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      t.write_failed = true;
      t.write_errno = errno;
      return 0;
    }
    written += static_cast<std::size_t>(n);
  }
  t.done += bytes;
  t.progress->set(t.done, total);
  return bytes;
}

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

Result<std::uint64_t> download_to_file(std::string_view url, const std::filesystem::path& file,
                                       DownloadProgress& progress, const DownloadOptions& options) {
  if (auto allowed = check_address(url); !allowed) return allowed.error();
  static CurlGlobal global;
  progress.set(0, 0);

  Transfer t;
  t.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (t.fd < 0)
    return make_error("The update could not be saved (" + file.string() +
                      "): " + std::strerror(errno));
  t.max_bytes = options.max_bytes;
  t.progress = &progress;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  t.curl = curl.get();
  const std::string address(url);
  const bool loopback = address.rfind("http://", 0) == 0;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1024L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
  curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/octet-stream");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_piece);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  if (loopback) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  const CURLcode code = curl_easy_perform(c);
  curl_slist_free_all(headers);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  const std::uint64_t total = content_length(c);
  const bool synced = ::fsync(t.fd) == 0;
  ::close(t.fd);

  auto fail = [&](std::string message) -> Result<std::uint64_t> {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return make_error(std::move(message));
  };
  if (t.too_large) return fail("The update's download is larger than it should be.");
  if (t.write_failed)
    return fail(std::string("The update could not be saved: ") + std::strerror(t.write_errno));
  if (code == CURLE_OK && (status < 200 || status > 299))
    return fail("Download request failed with status: " + std::to_string(status));
  if (code == CURLE_PARTIAL_FILE || (code == CURLE_OK && total > 0 && t.done != total))
    return fail("The update's download was cut short.");
  if (code != CURLE_OK)
    return fail(std::string("The update could not be downloaded: ") + curl_easy_strerror(code));
  if (!synced) return fail("The update could not be saved.");
  return t.done;
}

}  // namespace lumevo::update
