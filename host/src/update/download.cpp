#include "update/download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/curl_request.h"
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

}  // namespace

Result<std::uint64_t> download_to_file(std::string_view url, const std::filesystem::path& file,
                                       DownloadProgress& progress, const DownloadOptions& options,
                                       std::stop_token stop) {
  if (auto allowed = check_address(url); !allowed) return allowed.error();
  http::init_once();
  progress.set(0, 0);
  if (stop.stop_requested()) return make_error(std::string(kStoppedForClosing));

  Transfer t;
  t.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (t.fd < 0)
    return make_error("The update could not be saved (" + file.string() +
                      "): " + std::strerror(errno));
  t.max_bytes = options.max_bytes;
  t.progress = &progress;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  t.curl = curl.get();
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/octet-stream");
  const http::Request request{
      std::string(url), options.user_agent, headers,
      http::Limits{options.total_timeout, options.connect_timeout, options.stall_timeout},
      http::Redirects::HttpsOnly};
  http::StopWatch watch{std::move(stop)};
  CURL* c = curl.get();
  http::set_up(c, request, watch);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_piece);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  const CURLcode code = curl_easy_perform(c);
  curl_slist_free_all(headers);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  const std::uint64_t total = content_length(c);
  const bool synced = !watch.cancelled && ::fsync(t.fd) == 0;
  ::close(t.fd);

  auto fail = [&](std::string message) -> Result<std::uint64_t> {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return make_error(std::move(message));
  };
  if (watch.cancelled) return fail(std::string(kStoppedForClosing));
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
