#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "core/json.h"
#include "core/log.h"
#include "core/sha256.h"
#include "platform/single_instance.h"

namespace lumevo {
namespace {

constexpr const char* kArea = "instance";
constexpr std::size_t kMaxMessage = 64 * 1024;
constexpr int kReadLimitMs = 2000;

std::string system_error(std::string_view stage) {
  return std::string(stage) + ": " + std::strerror(errno);
}

// The socket beside the lock, or, where the data folder's path is too long
// for a socket's name, an abstract name made from that path.
sockaddr_un socket_address(const std::filesystem::path& data, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string file = (data / "lumevo.sock").string();
  std::string name;
  if (file.size() < sizeof address.sun_path) {
    name = file;
    std::memcpy(address.sun_path, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
  } else {
    name = std::string(1, '\0') + "lumevo-" + sha256_hex(data.string()).substr(0, 32);
    std::memcpy(address.sun_path, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  }
  return address;
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Reads until the line ends, the peer closes or the limit passes.
std::string read_line(int fd) {
  std::string text;
  char buffer[4096];
  while (text.size() < kMaxMessage && text.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kReadLimitMs) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class LinuxInstanceLock final : public InstanceLock {
 public:
  LinuxInstanceLock(int lock_fd, int listen_fd, std::filesystem::path socket_file,
                    LaterStartHandler handler)
      : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_file_(std::move(socket_file)),
        handler_(std::move(handler)) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    listener_ = std::thread([this] { listen(); });
  }

  ~LinuxInstanceLock() override {
    if (wake_[1] >= 0) {
      char c = 1;
      [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
    if (listener_.joinable()) listener_.join();
    // The name goes before the lock: a start that takes the lock next binds anew.
    std::error_code ec;
    if (!socket_file_.empty()) std::filesystem::remove(socket_file_, ec);
    for (int fd : {listen_fd_, wake_[0], wake_[1], lock_fd_})
      if (fd >= 0) ::close(fd);
  }

 private:
  void listen() {
    for (;;) {
      pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, wake_[0] >= 0 ? 2 : 1, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      const int peer = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      // Only the teacher's own programs may bring her window up.
      const std::string line = same_user(peer) ? read_line(peer) : std::string();
      const Json args = Json::parse(line, nullptr, false);
      bool taken = args.is_array();
      std::vector<std::string> list;
      if (taken)
        for (const auto& a : args) {
          if (!a.is_string()) taken = false;
          else list.push_back(a.get<std::string>());
        }
      if (taken) write_all(peer, "ok\n");
      ::close(peer);
      if (!taken) {
        log::warn(kArea, "a later start sent what is not a command line; ignored");
        continue;
      }
      if (handler_) handler_(std::move(list));
    }
  }

  int lock_fd_;
  int listen_fd_;
  std::filesystem::path socket_file_;
  LaterStartHandler handler_;
  int wake_[2] = {-1, -1};
  std::thread listener_;
};

// True once the running Lumevo said it has the command line.
bool hand_over(const sockaddr_un& address, socklen_t length, const std::vector<std::string>& args) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool handed = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
      write_all(fd, Json(args).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n")) {
    handed = read_line(fd) == "ok";
  }
  ::close(fd);
  return handed;
}

}  // namespace

Result<std::unique_ptr<InstanceLock>> claim_instance(const std::filesystem::path& data_folder,
                                                     const std::vector<std::string>& args,
                                                     LaterStartHandler on_later_start,
                                                     std::chrono::milliseconds limit) {
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  if (ec) return make_error("create " + data_folder.string() + ": " + ec.message());
  const auto lock_file = data_folder / "lumevo.lock";
  const int lock_fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) return make_error(system_error("open " + lock_file.string()));
  socklen_t length = 0;
  const sockaddr_un address = socket_address(data_folder, length);
  const bool named = address.sun_path[0] != '\0';

  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      // Some network home folders cannot be locked at all; one Lumevo is
      // then the teacher's to keep to, rather than no Lumevo.
      log::warn(kArea, system_error("lock " + lock_file.string()) + "; running without the lock");
      break;
    }
    // Held: by a Lumevo that is running, or one still starting that has not
    // listened yet. One that crashed has released it, and the loop takes it.
    if (hand_over(address, length, args)) {
      ::close(lock_fd);
      return std::unique_ptr<InstanceLock>();
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(lock_fd);
      return make_error("Lumevo is already running for " + data_folder.string() +
                        " but did not answer.");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  // A socket left by a Lumevo that crashed is only a name now.
  if (named) ::unlink(address.sun_path);
  const int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd < 0 || ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::listen(listen_fd, 8) != 0) {
    const std::string why = system_error("listen for later starts");
    if (listen_fd >= 0) ::close(listen_fd);
    ::close(lock_fd);
    return make_error(why);
  }
  return std::unique_ptr<InstanceLock>(std::make_unique<LinuxInstanceLock>(
      lock_fd, listen_fd, named ? std::filesystem::path(address.sun_path) : std::filesystem::path(),
      std::move(on_later_start)));
}

}  // namespace lumevo
