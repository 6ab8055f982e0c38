#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/log.h"
#include "webview/chromium_launcher.h"

namespace lumevo {
namespace {

constexpr const char* kArea = "browser";
constexpr std::size_t kOutputKept = 4000;

// The profile folder, held with flock for as long as this object lives.
class ProfileLock final : public webview::BrowserProfile {
 public:
  static Result<std::unique_ptr<ProfileLock>> acquire(const std::filesystem::path& wanted);
  ~ProfileLock() override;
  const std::filesystem::path& dir() const override { return dir_; }

 private:
  ProfileLock() = default;
  std::filesystem::path dir_;
  int fd_ = -1;
};

// The browser as a child process in a group of its own. The pipe ends are
// ours to hand to a transport: we write to `to_browser` (its fd 3) and read
// `from_browser` (its fd 4).
class ChildBrowser final : public webview::BrowserProcess {
 public:
  static Result<std::unique_ptr<ChildBrowser>> spawn(const std::filesystem::path& browser,
                                                     const std::vector<std::string>& args);
  ~ChildBrowser() override;

  int take_to_browser_fd() { return std::exchange(to_browser_, -1); }
  int take_from_browser_fd() { return std::exchange(from_browser_, -1); }

  std::string output_tail() override;
  void stop(std::chrono::milliseconds grace) override;
  bool exited() override;

 private:
  ChildBrowser() = default;
  void drain_output(int fd);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int to_browser_ = -1;
  int from_browser_ = -1;
  // Helpers the browser started may keep its output open after it has gone;
  // stop() tells the output reader to finish with what is there.
  int output_done_[2] = {-1, -1};
  std::thread output_reader_;
  std::mutex output_mutex_;
  std::string output_;
};

class PipeLauncher final : public webview::BrowserLauncher {
 public:
  explicit PipeLauncher(std::filesystem::path browser) : browser_(std::move(browser)) {}

  Result<std::unique_ptr<webview::BrowserProfile>> hold_profile(
      const std::filesystem::path& wanted) override {
    auto lock = ProfileLock::acquire(wanted);
    if (!lock) return lock.error();
    return std::unique_ptr<webview::BrowserProfile>(std::move(*lock));
  }

  Result<webview::LaunchedBrowser> launch(const std::vector<std::string>& arguments) override {
    std::vector<std::string> args = arguments;
    args.push_back("--remote-debugging-pipe");
    // The sandbox refuses to run as root.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    auto child = ChildBrowser::spawn(browser_, args);
    if (!child) return child.error();
    auto transport = webview::make_pipe_transport((*child)->take_to_browser_fd(),
                                                  (*child)->take_from_browser_fd());
    return webview::LaunchedBrowser{std::move(*child), std::move(transport)};
  }

 private:
  std::filesystem::path browser_;
};

}  // namespace

std::unique_ptr<webview::BrowserLauncher> make_chromium_launcher(std::filesystem::path browser) {
  return std::make_unique<PipeLauncher>(std::move(browser));
}

Result<std::unique_ptr<ProfileLock>> ProfileLock::acquire(const std::filesystem::path& wanted) {
  std::unique_ptr<ProfileLock> lock(new ProfileLock());
  std::error_code ec;
  std::filesystem::create_directories(wanted, ec);
  if (ec) return make_error("create " + wanted.string() + ": " + ec.message());
  auto lock_file = wanted / "lumevo.lock";
  int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return make_error("open " + lock_file.string() + ": " + std::strerror(errno));
  int locked;
  do locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    lock->fd_ = fd;
    lock->dir_ = wanted;
    return lock;
  }
  if (errno != EWOULDBLOCK) {
    // Some home folders on a network cannot be locked at all; refusing there
    // would leave the teacher without Lumevo.
    log::warn(kArea, "could not lock " + lock_file.string() + " (" + std::strerror(errno) +
                         "); using the profile without a lock");
    ::close(fd);
    lock->dir_ = wanted;
    return lock;
  }
  ::close(fd);
  // A profile lent to a throwaway copy would lose the teacher's settings;
  // only something outside Lumevo's own lock can hold it here.
  return make_error("another program is using " + wanted.string());
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::unique_ptr<ChildBrowser>> ChildBrowser::spawn(const std::filesystem::path& browser,
                                                          const std::vector<std::string>& args) {
  int to[2], from[2], err[2];
  if (::pipe2(to, O_CLOEXEC) != 0) return make_error(std::string("pipe: ") + std::strerror(errno));
  if (::pipe2(from, O_CLOEXEC) != 0) {
    ::close(to[0]);
    ::close(to[1]);
    return make_error(std::string("pipe: ") + std::strerror(errno));
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    for (int fd : {to[0], to[1], from[0], from[1]}) ::close(fd);
    return make_error(std::string("pipe: ") + std::strerror(errno));
  }
  int done[2];
  if (::pipe2(done, O_CLOEXEC) != 0) {
    for (int fd : {to[0], to[1], from[0], from[1], err[0], err[1]}) ::close(fd);
    return make_error(std::string("pipe: ") + std::strerror(errno));
  }

  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls.
  std::string program = browser.string();
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t parent = ::getpid();

  pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {to[0], to[1], from[0], from[1], err[0], err[1], done[0], done[1]}) ::close(fd);
    return make_error(std::string("start the browser: ") + std::strerror(errno));
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    // Tied to the thread that forked; the host starts the browser from the
    // thread that runs the event loop to the end.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    // The host blocks its stop signals for a thread of its own; the browser
    // must get them as usual.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored SIGPIPE would outlive exec; the browser expects its default.
    ::signal(SIGPIPE, SIG_DFL);
    // Move the ends out of the way first so that dup2 onto 3 and 4 cannot
    // clobber one of them.
    int in = ::fcntl(to[0], F_DUPFD, 10);
    int out = ::fcntl(from[1], F_DUPFD, 10);
    int errout = ::fcntl(err[1], F_DUPFD, 10);
    if (in < 0 || out < 0 || errout < 0) ::_exit(127);
    if (::dup2(in, 3) < 0 || ::dup2(out, 4) < 0 || ::dup2(errout, 2) < 0) ::_exit(127);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
    }
    ::close_range(5, ~0U, 0);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);  // also from here, so the group exists whichever runs first
  ::close(to[0]);
  ::close(from[1]);
  ::close(err[1]);

  std::unique_ptr<ChildBrowser> process(new ChildBrowser());
  process->pid_ = pid;
  process->to_browser_ = to[1];
  process->from_browser_ = from[0];
  process->output_done_[0] = done[0];
  process->output_done_[1] = done[1];
  int err_fd = err[0];
  process->output_reader_ = std::thread([p = process.get(), err_fd] { p->drain_output(err_fd); });
  return process;
}

void ChildBrowser::drain_output(int fd) {
  char buffer[4096];
  bool finishing = false;
  for (;;) {
    // Once the browser has gone, only what is already there is read.
    pollfd fds[2] = {{fd, POLLIN, 0}, {output_done_[0], POLLIN, 0}};
    int ready = ::poll(fds, finishing ? 1 : 2, finishing ? 0 : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (!finishing && (fds[1].revents & POLLIN)) {
      finishing = true;
      continue;
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (finishing) break;
      continue;
    }
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard lock(output_mutex_);
    output_.append(buffer, static_cast<std::size_t>(n));
    if (output_.size() > 2 * kOutputKept) output_.erase(0, output_.size() - kOutputKept);
    if (log::enabled(log::Level::Debug))
      log::debug(kArea, std::string(buffer, static_cast<std::size_t>(n)));
  }
  ::close(fd);
}

std::string ChildBrowser::output_tail() {
  std::lock_guard lock(output_mutex_);
  std::string tail =
      output_.size() > kOutputKept ? output_.substr(output_.size() - kOutputKept) : output_;
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' ')) tail.pop_back();
  return tail;
}

bool ChildBrowser::exited() {
  if (reaped_) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

void ChildBrowser::stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return;
  auto deadline = std::chrono::steady_clock::now() + grace;
  while (!exited() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The renderers and helpers stay in the group after the browser itself has
  // gone; none of them may outlive us.
  ::kill(-pid_, SIGKILL);
  if (!reaped_) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
  }
  if (output_done_[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(output_done_[1], &c, 1);
  }
  // Everything the browser printed is in output_tail() from here on.
  if (output_reader_.joinable()) output_reader_.join();
}

ChildBrowser::~ChildBrowser() {
  stop(std::chrono::milliseconds(0));
  if (output_reader_.joinable()) output_reader_.join();
  for (int fd : {to_browser_, from_browser_, output_done_[0], output_done_[1]})
    if (fd >= 0) ::close(fd);
}

}  // namespace lumevo
