/*
 * Updates an installed bundle by running child processes and moving symlinks under one root
 * folder. install_bundle runs install.sh and turns its output into an error text; start_watcher
 * then spawns a second process that holds the read end of a pipe, and run_watcher in that process
 * waits for the pipe to close before it opens the new version. The outcome of wait_for_start
 * decides between pruning old folders and roll_back. The processes share no memory: they meet
 * through the `current` and `previous` links, the install lock, the pipe and a mark file.
 */
#include "update/bundle_switch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/log.h"
#include "update/feed.h"
#include "update/updater.h"

extern char** environ;

namespace lumevo::update {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kArea = "update";
constexpr const char* kLogFile = "update.log";
constexpr std::chrono::milliseconds kPoll{100};
// The old Lumevo closes its browser first; it has this long to be gone.
constexpr std::chrono::seconds kOldEndLimit{60};
constexpr std::chrono::seconds kStopGrace{10};

// Trailing line breaks are dropped first, so "unpacking\nno space\n" gives "no space" and not an
// empty string. Text without a line break comes back whole.
std::string last_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

// <home>/.local/lib/lumevo: install.sh puts bundles under $HOME, so the home
// it is given must be the one the running bundle is in.
Result<fs::path> home_of(const fs::path& root) {
  // Checks the three folder names from the inside out: /home/u/.local/lib/lumevo passes and gives
  // /home/u. Any other shape is an error, because install.sh would then write under a different
  // root than the running one.
  const fs::path lib = root.parent_path();
  const fs::path local = lib.parent_path();
  if (root.filename() != "lumevo" || lib.filename() != "lib" || local.filename() != ".local")
    return make_error("This Lumevo is installed in a folder that it cannot update by itself.");
  return local.parent_path();
}

// Builds the null-terminated pointer array that exec and spawn expect. The pointers lead into the
// strings of `args`, so that vector must outlive the result and must not be changed while it is in
// use.
std::vector<char*> c_args(std::vector<std::string>& args) {
  std::vector<char*> out;
  for (auto& a : args) out.push_back(a.data());
  out.push_back(nullptr);
  return out;
}

// Asks with SIGTERM, polls for up to kStopGrace, then kills. The child must not have been reaped
// before, since its pid could by then belong to another process. On return it has been reaped.
void stop_child(pid_t child) {
  ::kill(child, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + kStopGrace;
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(child, nullptr, WNOHANG) == child) return;
    std::this_thread::sleep_for(kPoll);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Blocks until every writer of `fd` has gone (the old Lumevo ended) or the limit.
bool wait_for_end(int fd, std::chrono::seconds limit) {
  // The deadline is fixed once and the time left is worked out anew on each turn, so signals or
  // stray bytes cannot stretch the wait.
  const auto end = std::chrono::steady_clock::now() + limit;
  char byte;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // When the last writer closes, poll reports POLLHUP even though just POLLIN is asked for, and
    // the read below then returns 0.
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 0) return true;
    // A byte that arrives is thrown away, as the end of the pipe is the signal and not its
    // content. A read error other than an interruption counts as the end too.
    if (n < 0 && errno != EINTR && errno != EAGAIN) return true;
  }
}

}  // namespace

// Runs the script as a child and blocks until it is done, with its output and errors gathered in
// one pipe. Success depends on the exit status alone; the text serves the log and the error
// message.
Result<void> install_bundle(const Installation& running, const fs::path& archive,
                            const std::string& version) {
  if (running.kind != InstallKind::Bundle)
    return make_error("This Lumevo was not installed from a Lumevo bundle.");
  auto home = home_of(running.root);
  if (!home) return home.error();
  // The script comes from the version that is running, not from the archive being installed.
  const fs::path script = running.version_dir / "install.sh";
  if (!fs::is_regular_file(script))
    return make_error("The update could not be installed: install.sh is missing from " +
                      running.version_dir.string() + ".");
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0)
    return make_error(std::string("The update could not be installed: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as its input the script cannot sit waiting for someone to type.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The pipe is close-on-exec, but the copies made by dup2 are not, so the script keeps it just as
  // its descriptors 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<std::string> args = {"/bin/sh", script.string(), archive.string(), version};
  std::vector<std::string> env_text;
  // The old HOME is left out before the new one is added, because with two entries it would be
  // unclear which one the script sees.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "HOME=", 5) != 0) env_text.emplace_back(*e);
  env_text.push_back("HOME=" + home->string());
  auto argv = c_args(args);
  auto envp = c_args(env_text);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns the error number itself, so the message is made from `failed` and not from
  // errno.
  if (failed != 0) {
    ::close(out[0]);
    return make_error(std::string("The update could not be installed: ") + std::strerror(failed));
  }
  std::string said;
  char buffer[4096];
  // Ends when the last write end is closed. This process closed its own copy above; had it stayed
  // open, read would wait forever.
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past 64 KiB the text is dropped but reading goes on, since a full pipe would block the
    // script.
    if (said.size() < 64 * 1024) said.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A script ended by a signal has no exit code, so it is counted as a failure before the code is
  // looked at.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    log::warn(kArea, "install.sh refused the update: " + said);
    std::string why = last_line(said);
    // The prefix is 16 characters long, so "lumevo install: no space" becomes "no space".
    if (why.rfind("lumevo install: ", 0) == 0) why = why.substr(16);
    return make_error("The update could not be installed: " + why);
  }
  return {};
}

Result<void> switch_link(const fs::path& root, std::string_view name, const std::string& version) {
  const fs::path link = root / name;
  const fs::path fresh = root / ("." + std::string(name) + ".new");
  std::error_code ec;
  // A link left by an interrupted switch would make the creation below fail.
  fs::remove(fresh, ec);
  // The target is the bare version name, so it resolves inside root. link_version relies on this
  // form.
  fs::create_directory_symlink(version, fresh, ec);
  if (!ec) fs::rename(fresh, link, ec);
  if (ec) {
    fs::remove(fresh, ec);
    return make_error("switch " + link.string() + " to " + version + ": " + ec.message());
  }
  return {};
}

std::string link_version(const fs::path& root, std::string_view name) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(root / name, ec);
  // Accepts a bare version name and nothing else: a link to "1.4.0" gives "1.4.0", while one to
  // "/tmp/1.4.0" or "latest" gives "". Callers join the result to root, so it must not lead
  // elsewhere.
  if (ec || target.has_parent_path() || !parse_semver(target.string())) return {};
  return target.string();
}

namespace {

// install.sh holds this lock (flock) from before it unpacks until it has
// switched `current`.
constexpr const char* kInstallLock = ".install.lock";
// A release download is given up after 40 minutes; one older than this is
// no download under way.
constexpr std::chrono::hours kStaleDownload{1};

// All takes every download folder or file, Stale just those older than kStaleDownload, so that one
// still being written by another process is spared.
enum class Downloads { All, Stale };

bool install_leftover(const std::string& name) {
  for (const char* prefix : {".unpack.", ".incoming.", ".old.", ".current.new", ".previous.new"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// Failures are logged and not returned, so one stubborn folder does not keep the rest from being
// tidied.
void remove_leftover(const fs::path& path) {
  std::error_code removed;
  fs::remove_all(path, removed);
  if (removed) log::warn(kArea, "could not remove " + path.string() + ": " + removed.message());
}

void tidy_versions(const fs::path& root, const std::string& also_keep, Downloads downloads) {
  const int lock = ::open((root / kInstallLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return;
  // Does not wait for the lock: if an install is under way, tidying is skipped. Closing the
  // descriptor at the end releases it.
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock);
    return;
  }
  // The links are read after the lock is taken, because install.sh switches `current` while
  // holding it.
  const std::string current = link_version(root, "current");
  std::error_code ec;
  // A link can name a folder that is gone. Version folders are then left alone, as one of them may
  // be the last that works.
  const bool current_there = !current.empty() && fs::is_directory(root / current, ec);
  const std::string keep[] = {current, link_version(root, "previous"), also_keep};
  const auto now = fs::file_time_type::clock::now();
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    // Comes before the symlink test because `.current.new` and `.previous.new` are links
    // themselves. remove_all deletes such a link, not the folder it points to.
    if (install_leftover(name)) {
      remove_leftover(entry.path());
      continue;
    }
    if (entry.is_symlink(ec)) continue;
    if (name.rfind(".download-", 0) == 0) {
      std::error_code age;
      const auto written = fs::last_write_time(entry.path(), age);
      // If the age cannot be read, a Stale run keeps the download.
      if (downloads == Downloads::All || (!age && now - written > kStaleDownload))
        remove_leftover(entry.path());
      continue;
    }
    if (!current_there || !parse_semver(name)) continue;
    if (std::find(std::begin(keep), std::end(keep), name) != std::end(keep)) continue;
    log::info(kArea, "removing version " + name + ", which is neither current nor previous");
    remove_leftover(entry.path());
  }
  ::close(lock);
}

}  // namespace

void prune_versions(const fs::path& root) { tidy_versions(root, {}, Downloads::All); }

void tidy_at_start(const Installation& running) {
  if (running.kind != InstallKind::Bundle) return;
  // The running version is kept by name, since after a switch it may be neither `current` nor
  // `previous`.
  tidy_versions(running.root, running.version_dir.filename().string(), Downloads::Stale);
}

Result<void> roll_back(const fs::path& root, const std::string& old_version,
                       const ReleaseRef& failed) {
  if (!fs::is_directory(root / old_version))
    return make_error("the version before, " + old_version + ", is no longer there");
  // The link moves before anything is deleted, so `current` does not point at a folder being
  // removed. If the switch fails, nothing else is touched.
  if (auto switched = switch_link(root, "current", old_version); !switched) return switched;
  record_refused(root, failed);
  // After going back from 1.5.0 to 1.4.0, a `previous` naming 1.4.0 would repeat `current`, and
  // one naming 1.5.0 would point at the folder removed below.
  if (link_version(root, "previous") == old_version ||
      link_version(root, "previous") == failed.version) {
    std::error_code ec;
    fs::remove(root / "previous", ec);
  }
  // The name must parse as a version because an empty one would make the path root itself. If both
  // versions are the same, the folder is now `current` and stays.
  if (failed.version != old_version && parse_semver(failed.version)) {
    std::error_code ec;
    fs::remove_all(root / failed.version, ec);
  }
  return {};
}

// Ended means the child has been reaped here, so its pid must not be used again. After Started or
// TimedOut it has not been reaped.
StartOutcome wait_for_start(pid_t child, const fs::path& mark, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::error_code ec;
    if (fs::exists(mark, ec)) return StartOutcome::Started;
    if (::waitpid(child, nullptr, WNOHANG) == child) {
      // A mark written just before the end still counts.
      return fs::exists(mark, ec) ? StartOutcome::Started : StartOutcome::Ended;
    }
    if (std::chrono::steady_clock::now() >= end) return StartOutcome::TimedOut;
    std::this_thread::sleep_for(kPoll);
  }
}

Result<void> start_watcher(const fs::path& executable, const WatchPlan& plan) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return make_error(std::strerror(errno));
  // The read end goes to the watcher alone; the write end stays close-on-exec
  // in this process, so it closes exactly when this process ends.
  ::fcntl(ends[0], F_SETFD, 0);
  const fs::path log_file = plan.root / kLogFile;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The watcher and the version it starts outlive whoever started Lumevo, so
  // they write to a file of their own rather than to a pipe that goes away.
  posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // In a session of its own the watcher is not hit by the hangup when the terminal that started
  // Lumevo closes.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  // The order must match the positions run_watcher reads. The pipe's number can be passed as text
  // because a spawned process inherits the descriptor under the same number, and "-" stands for an
  // empty release id.
  std::vector<std::string> args = {executable.string(),
                                   std::string(kWatchFlag),
                                   std::to_string(ends[0]),
                                   plan.root.string(),
                                   plan.new_version,
                                   plan.old_version,
                                   std::to_string(plan.limit.count()),
                                   plan.release_id.empty() ? "-" : plan.release_id,
                                   "--"};
  args.insert(args.end(), plan.args.begin(), plan.args.end());
  auto argv = c_args(args);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, executable.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(ends[0]);
  if (failed != 0) {
    ::close(ends[1]);
    return make_error(std::string("the update's watcher could not start: ") +
                      std::strerror(failed));
  }
  // Deliberately kept open until this process ends; the watcher is not reaped
  // here (it outlives us), and a detached thread collects it if we live on.
  std::thread([pid] {
    // The thread holds its own copy of the pid, as this function has returned by the time the
    // watcher ends.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

int run_watcher(const std::vector<std::string>& args) {
  // FD ROOT NEW OLD LIMIT RELEASE -- ARGS...
  if (args.size() < 7 || args[6] != "--") {
    std::fprintf(stderr, "lumevo: %s needs FD ROOT NEW OLD LIMIT RELEASE -- ARGS\n",
                 kWatchFlag.data());
    return 2;
  }
  // from_chars leaves its target untouched when there is no number, so these starting values make
  // the check below refuse such input.
  int fd = -1;
  long limit = 0;
  std::from_chars(args[0].data(), args[0].data() + args[0].size(), fd);
  std::from_chars(args[4].data(), args[4].data() + args[4].size(), limit);
  const fs::path root = args[1];
  const std::string& fresh = args[2];
  const std::string& old = args[3];
  const ReleaseRef failed{fresh, args[5] == "-" ? std::string() : args[5]};
  if (fd < 0 || limit <= 0 || !parse_semver(fresh) || !parse_semver(old) ||
      !fs::is_directory(root)) {
    std::fprintf(stderr, "lumevo: %s: bad arguments\n", kWatchFlag.data());
    return 2;
  }
  // Skips the six values and the "--"; what follows is handed unchanged to whichever version is
  // opened.
  std::vector<std::string> run_args(args.begin() + 7, args.end());
  ::signal(SIGPIPE, SIG_IGN);

  // Sets or clears the mark variable in the watcher's own environment, which the child then
  // inherits through environ. Returns -1 if the spawn fails.
  auto open_version = [&](const std::string& version, const char* mark) -> pid_t {
    if (mark != nullptr)
      ::setenv(kStartedMarkVariable, mark, 1);
    else
      ::unsetenv(kStartedMarkVariable);
    std::vector<std::string> argv_text = {(root / version / "bin" / "lumevo").string()};
    argv_text.insert(argv_text.end(), run_args.begin(), run_args.end());
    auto argv = c_args(argv_text);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv_text[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0)
      return -1;
    return pid;
  };
  // On success execv turns this process into the old version, so control comes back just on
  // failure, with exit code 1. The mark variable is cleared first, so the old version is not told
  // to write a mark.
  auto go_back = [&](const char* why) {
    log::warn(kArea, "Lumevo " + fresh + " " + why + "; putting " + old + " back");
    if (auto back = roll_back(root, old, failed); !back) {
      log::error(kArea, "roll back: " + back.error().message);
      return 1;
    }
    std::vector<std::string> argv_text = {(root / old / "bin" / "lumevo").string()};
    argv_text.insert(argv_text.end(), run_args.begin(), run_args.end());
    auto argv = c_args(argv_text);
    ::unsetenv(kStartedMarkVariable);
    ::execv(argv_text[0].c_str(), argv.data());
    log::error(kArea, "could not open " + argv_text[0] + ": " + std::strerror(errno));
    return 1;
  };

  if (!wait_for_end(fd, kOldEndLimit)) return go_back("was installed but the old one did not end");
  ::close(fd);

  const fs::path mark = root / (".started-" + fresh);
  std::error_code ec;
  // A mark left by an earlier try would make wait_for_start report Started at once.
  fs::remove(mark, ec);
  const pid_t child = open_version(fresh, mark.c_str());
  if (child < 0) return go_back("could not be started");
  const auto outcome = wait_for_start(child, mark, std::chrono::seconds(limit));
  fs::remove(mark, ec);
  switch (outcome) {
    case StartOutcome::Started:
      log::info(kArea, "Lumevo " + fresh + " started; the update is done");
      // Old folders go just now, once the new version has shown that it starts. It keeps running
      // after the watcher returns.
      prune_versions(root);
      return 0;
    case StartOutcome::Ended:
      return go_back("ended before its launch page was up");
    case StartOutcome::TimedOut:
      // The new version must be gone before go_back deletes its folder and opens the old one. In
      // the Ended case it already is.
      stop_child(child);
      return go_back("did not show its launch page in time");
  }
  return 1;
}

}  // namespace lumevo::update
