#include "webview/browser_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/config.h"
#include "common/json.h"
#include "common/log.h"

namespace lumevo::webview {
namespace {

constexpr const char* kArea = "browser";
constexpr std::size_t kOutputKept = 4000;

// Quiet and offline: no first-run pages, no background traffic, nothing that
// phones home. The host blocks the network anyway; these keep the browser
// from trying.
constexpr const char* kQuietFlags[] = {
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-search-engine-choice-screen",
    "--hide-crash-restore-bubble",
    "--disable-notifications",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-domain-reliability",
    "--disable-sync",
    "--metrics-recording-only",
    "--disable-breakpad",
    "--no-pings",
    "--disable-default-apps",
    "--disable-extensions",
    "--disable-component-extensions-with-background-pages",
    "--password-store=basic",
    // Hides the infobars that --no-sandbox and the resolver rules would show,
    // without the automation banner of --enable-automation.
    "--test-type",
    // The slides window sits behind or beside the main one and must keep
    // animating.
    "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows",
    "--disable-renderer-backgrounding",
    "--autoplay-policy=no-user-gesture-required",
    "--class=Lumevo",
    "--host-resolver-rules=MAP * ~NOTFOUND",
};

constexpr const char* kDisabledFeatures[] = {
    "Translate",
    "MediaRouter",
    "DialMediaRouteProvider",
    "OptimizationHints",
    "AutofillServerCommunication",
    "CertificateTransparencyComponentUpdater",
    "GlobalMediaControls",
    "LensOverlay",
};

std::vector<std::string> split_spaces(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

constexpr std::string_view kFeaturesFlag = "--disable-features=";

}  // namespace

std::vector<std::string> browser_arguments(const Options& options,
                                           const std::filesystem::path& profile_dir,
                                           const std::string& first_url) {
  std::vector<std::string> args = {"--remote-debugging-pipe",
                                   "--user-data-dir=" + profile_dir.string()};
  std::vector<std::string> features(std::begin(kDisabledFeatures), std::end(kDisabledFeatures));
  auto add_unique = [&](const std::string& flag) {
    if (std::find(args.begin(), args.end(), flag) == args.end()) args.push_back(flag);
  };
  for (const char* flag : kQuietFlags) add_unique(flag);
  if (::geteuid() == 0) add_unique("--no-sandbox");  // the sandbox refuses to run as root

  std::vector<std::string> extra = split_spaces(config::kWebViewArguments);
  extra.insert(extra.end(), options.extra_arguments.begin(), options.extra_arguments.end());
  for (const auto& flag : extra) {
    // The browser honours only the last --disable-features, so every list
    // goes into one.
    if (flag.starts_with(kFeaturesFlag)) {
      std::string list = flag.substr(kFeaturesFlag.size());
      std::stringstream items(list);
      for (std::string item; std::getline(items, item, ',');)
        if (!item.empty() && std::find(features.begin(), features.end(), item) == features.end())
          features.push_back(item);
    } else {
      add_unique(flag);
    }
  }
  std::string joined;
  for (const auto& f : features) joined += (joined.empty() ? "" : ",") + f;
  args.push_back(std::string(kFeaturesFlag) + joined);

  if (options.headless == Headless::Yes) {
    args.push_back("--headless");
    std::vector<ScreenSize> screens = options.screens;
    if (screens.empty()) screens.push_back({1600, 900});
    std::string info;
    int x = 0;
    for (const auto& s : screens) {
      info += "{" + std::to_string(x) + ",0 " + std::to_string(s.width) + "x" +
              std::to_string(s.height) + "}";
      x += s.width;
    }
    args.push_back("--screen-info=" + info);
  } else {
    // Windows cannot be placed under Wayland; the slides window must be.
    args.push_back("--ozone-platform=x11");
  }
  if (options.remote_debugging_port > 0) {
    args.push_back("--remote-debugging-address=127.0.0.1");
    args.push_back("--remote-debugging-port=" + std::to_string(options.remote_debugging_port));
  }
  args.push_back("--app=" + first_url);
  return args;
}

Result<void> write_profile_preferences(const std::filesystem::path& profile_dir) {
  std::error_code ec;
  auto dir = profile_dir / "Default";
  std::filesystem::create_directories(dir, ec);
  if (ec) return make_error("create " + dir.string() + ": " + ec.message());
  auto file = dir / "Preferences";
  Json prefs = Json::object();
  if (std::ifstream in(file); in) {
    prefs = Json::parse(in, nullptr, false);
    if (!prefs.is_object()) prefs = Json::object();
  }
  prefs["credentials_enable_service"] = false;
  prefs["profile"]["password_manager_enabled"] = false;
  prefs["autofill"]["profile_enabled"] = false;
  prefs["autofill"]["credit_card_enabled"] = false;
  auto temp = dir / "Preferences.lumevo-new";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << prefs.dump();
    out.flush();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return make_error("write " + temp.string() + ": " + std::strerror(errno));
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return make_error("replace " + file.string() + ": " + ec.message());
  }
  return {};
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
    // Some home folders on a network cannot be locked at all; a temporary
    // profile there would lose the teacher's settings at every exit.
    log::warn(kArea, "could not lock " + lock_file.string() + " (" + std::strerror(errno) +
                         "); using the profile without a lock");
    ::close(fd);
    lock->dir_ = wanted;
    return lock;
  }
  ::close(fd);
  // Two browsers on one profile would hand our window to the other one.
  std::string pattern = (std::filesystem::temp_directory_path() / "lumevo-profile-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return make_error("create a temporary profile: " + std::string(std::strerror(errno)));
  lock->dir_ = pattern;
  lock->temporary_ = true;
  log::info(kArea, "another Lumevo is using " + wanted.string() +
                       "; this one uses a temporary profile, " + pattern +
                       ", which is removed at exit, so its settings are not kept");
  return lock;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);
  if (temporary_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

Result<std::unique_ptr<BrowserProcess>> BrowserProcess::spawn(
    const std::filesystem::path& browser, const std::vector<std::string>& args) {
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

  std::unique_ptr<BrowserProcess> process(new BrowserProcess());
  process->pid_ = pid;
  process->to_browser_ = to[1];
  process->from_browser_ = from[0];
  process->output_done_[0] = done[0];
  process->output_done_[1] = done[1];
  int err_fd = err[0];
  process->output_reader_ = std::thread([p = process.get(), err_fd] { p->drain_output(err_fd); });
  return process;
}

void BrowserProcess::drain_output(int fd) {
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

std::string BrowserProcess::output_tail() {
  std::lock_guard lock(output_mutex_);
  std::string tail =
      output_.size() > kOutputKept ? output_.substr(output_.size() - kOutputKept) : output_;
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' ')) tail.pop_back();
  return tail;
}

int BrowserProcess::take_to_browser_fd() { return std::exchange(to_browser_, -1); }
int BrowserProcess::take_from_browser_fd() { return std::exchange(from_browser_, -1); }

bool BrowserProcess::exited() {
  if (reaped_) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

void BrowserProcess::stop(std::chrono::milliseconds grace) {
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

BrowserProcess::~BrowserProcess() {
  stop(std::chrono::milliseconds(0));
  if (output_reader_.joinable()) output_reader_.join();
  for (int fd : {to_browser_, from_browser_, output_done_[0], output_done_[1]})
    if (fd >= 0) ::close(fd);
}

}  // namespace lumevo::webview
