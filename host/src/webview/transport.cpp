#include "webview/transport.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace lumevo::webview {
namespace {

Error system_error(std::string_view stage) {
  return make_error(std::string(stage) + ": " + std::strerror(errno));
}

class PipeTransport final : public Transport {
 public:
  PipeTransport(int to_browser, int from_browser) : out_(to_browser), in_(from_browser) {
    // A self-pipe lets close() wake a reader blocked in poll() without racing
    // on the descriptor itself.
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
  }

  ~PipeTransport() override {
    close();
    for (int fd : {in_, wake_[0], wake_[1]})
      if (fd >= 0) ::close(fd);
  }

  Result<std::string> read() override {
    char buffer[64 * 1024];
    for (;;) {
      pollfd fds[2] = {{in_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int n = ::poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        return system_error("read from the browser");
      }
      if (wake_[0] >= 0 && (fds[1].revents & POLLIN)) return std::string();
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t got = ::read(in_, buffer, sizeof buffer);
        if (got < 0) {
          if (errno == EINTR || errno == EAGAIN) continue;
          return system_error("read from the browser");
        }
        return std::string(buffer, static_cast<std::size_t>(got));
      }
    }
  }

  Result<void> write(std::string_view message) override {
    std::lock_guard lock(write_mutex_);
    if (out_ < 0) return make_error("write to the browser: the connection is closed");
    std::string framed(message);
    framed.push_back('\0');
    std::size_t done = 0;
    while (done < framed.size()) {
      ssize_t n = ::write(out_, framed.data() + done, framed.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return system_error("write to the browser");
      }
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

  void close() override {
    {
      std::lock_guard lock(write_mutex_);
      if (out_ >= 0) {
        ::close(out_);
        out_ = -1;
      }
    }
    std::lock_guard lock(wake_mutex_);
    if (!woken_ && wake_[1] >= 0) {
      woken_ = true;
      char c = 1;
      [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
  }

 private:
  std::mutex write_mutex_;
  int out_;
  int in_;
  int wake_[2] = {-1, -1};
  std::mutex wake_mutex_;
  bool woken_ = false;
};

}  // namespace

std::unique_ptr<Transport> make_pipe_transport(int to_browser_fd, int from_browser_fd) {
  return std::make_unique<PipeTransport>(to_browser_fd, from_browser_fd);
}

std::vector<std::string> Framer::feed(std::string_view bytes) {
  std::vector<std::string> messages;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) break;
    buffer_.append(bytes.substr(start, end - start));
    messages.push_back(std::move(buffer_));
    buffer_.clear();
    start = end + 1;
  }
  buffer_.append(bytes.substr(start));
  return messages;
}

}  // namespace lumevo::webview
