#include "webview/transport.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace lumevo::webview {
namespace {

Error system_error(std::string_view stage) {
  return make_error(std::string(stage) + ": " + std::strerror(errno));
}

class PipeTransport final : public Transport {
 public:
  PipeTransport(int to_browser, int from_browser) : out_(to_browser), in_(from_browser) {
    // A self-pipe lets close() wake a reader or a writer blocked in poll()
    // without racing on the descriptors themselves.
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    // Our end only: a browser that stops reading must not hold a writer forever.
    if (out_ >= 0) ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
  }

  ~PipeTransport() override {
    close();
    for (int fd : {out_, in_, wake_[0], wake_[1]})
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

  Result<void> write(std::string_view message, Deadline deadline) override {
    std::unique_lock lock(write_mutex_, deadline);
    if (!lock.owns_lock())
      return make_error("write to the browser: an earlier message is still being written");
    auto outcome = write_locked(message, deadline);
    // close() leaves the descriptor to a writer it finds at work.
    if (closed_ && out_ >= 0) {
      ::close(out_);
      out_ = -1;
    }
    return outcome;
  }

  void close() override {
    if (!shut()) return;
    if (write_mutex_.try_lock()) {
      if (out_ >= 0) {
        ::close(out_);
        out_ = -1;
      }
      write_mutex_.unlock();
    }
  }

 private:
  // Marks the transport closed and wakes whoever waits on it; false when it
  // already was.
  bool shut() {
    if (closed_.exchange(true)) return false;
    if (wake_[1] >= 0) {
      char c = 1;
      [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
    return true;
  }

  Result<void> write_locked(std::string_view message, Deadline deadline) {
    if (closed_ || out_ < 0) return make_error("write to the browser: the connection is closed");
    std::string framed(message);
    framed.push_back('\0');
    std::size_t done = 0;
    while (done < framed.size()) {
      ssize_t n = ::write(out_, framed.data() + done, framed.size() - done);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return system_error("write to the browser");
      auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (closed_) return make_error("write to the browser: the connection is closed");
      if (left.count() <= 0) {
        // Half a message would garble every message after it.
        if (done > 0) shut();
        return make_error("write to the browser: the browser did not take the message in time");
      }
      pollfd fds[2] = {{out_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, wake_[0] >= 0 ? 2 : 1,
                 static_cast<int>(std::min<long>(left.count(), 60000))) < 0 &&
          errno != EINTR)
        return system_error("write to the browser");
    }
    return {};
  }

  std::timed_mutex write_mutex_;
  std::atomic<bool> closed_{false};
  int out_;
  int in_;
  int wake_[2] = {-1, -1};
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
