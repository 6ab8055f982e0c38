// The error dialog on a Linux desktop: the desktop's own dialog program
// (zenity on GNOME and most others, kdialog on KDE), or at least a
// notification, run as a program of its own with the message as one argument.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "core/log.h"
#include "platform/desktop_dialog.h"

extern char** environ;

namespace lumevo {
namespace desktop {
namespace {

constexpr std::string_view kArea = "dialog";

// The dialog waits for the teacher, but a dialog left open must not keep the
// process from ending with its code: after this it is left on the screen.
constexpr std::chrono::minutes kLongestWait{10};
constexpr std::chrono::milliseconds kPoll{50};

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The program in the first folder of the search path that holds it. Only
// absolute folders count: an empty entry or "." would run whatever the
// current folder holds.
std::optional<std::string> find_program(std::string_view name, std::string_view search_path) {
  std::size_t start = 0;
  while (start <= search_path.size()) {
    std::size_t end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    const std::string_view folder = search_path.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder.front() != '/') continue;
    std::string path = std::string(folder) + "/" + std::string(name);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0)
      return path;
  }
  return std::nullopt;
}

struct Program {
  std::string_view name;
  // Exit codes that mean the teacher saw it: zenity and kdialog answer 1
  // when the dialog is closed by its window's button or Esc.
  std::vector<int> shown;
};

const std::vector<Program>& programs() {
  static const std::vector<Program> kPrograms{
      {"zenity", {0, 1}},
      {"kdialog", {0, 1}},
      {"notify-send", {0}},
  };
  return kPrograms;
}

std::vector<std::string> arguments(std::string_view program, const std::string& path,
                                   std::string_view title, std::string_view message) {
  const std::string t(title);
  const std::string m(message);
  // The message is system text as well as ours: zenity must not read it as markup.
  if (program == "zenity") return {path, "--error", "--no-markup", "--title=" + t, "--text=" + m};
  if (program == "kdialog") return {path, "--title", t, "--error", m};
  // "--" so that a message starting with "-" is never taken for an option.
  return {path, "--urgency=critical", "--app-name=" + t, "--", t, m};
}

const Program* program_of(const std::string& path) {
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  for (const Program& p : programs()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The exit status of a started program, or nothing when it is still open at
// the deadline.
std::optional<int> wait_for(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return 0;  // reaped elsewhere: it did run
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
}

// Runs one command: its own process, its own argument vector, no shell in
// between. Answers whether the teacher was shown the message.
bool run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // Lumevo blocks its stop signals and ignores SIGPIPE; a dialog must not
  // inherit either, or it could not be ended like any other program.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    log::warn(kArea, command[0] + " could not be started: " + std::strerror(failed));
    return false;
  }

  const std::optional<int> status = wait_for(pid);
  if (!status) {
    log::info(kArea, command[0] + " is still open; Lumevo ends without waiting for it");
    return true;
  }
  const Program* program = program_of(command[0]);
  if (WIFEXITED(*status) && program != nullptr) {
    for (int code : program->shown) {
      if (WEXITSTATUS(*status) == code) return true;
    }
  }
  const std::string how = WIFEXITED(*status)
                              ? "ended with code " + std::to_string(WEXITSTATUS(*status))
                              : "ended by signal " + std::to_string(WTERMSIG(*status));
  log::warn(kArea, command[0] + " could not show the message: it " + how);
  return false;
}

}  // namespace

Session Session::current() {
  const char* path = std::getenv("PATH");
  return Session{path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin",
                 set("DISPLAY") || set("WAYLAND_DISPLAY")};
}

std::vector<std::vector<std::string>> error_dialog_commands(std::string_view title,
                                                            std::string_view message,
                                                            const Session& session) {
  std::vector<std::vector<std::string>> commands;
  if (!session.has_display) return commands;
  for (const Program& program : programs()) {
    if (auto path = find_program(program.name, session.search_path))
      commands.push_back(arguments(program.name, *path, title, message));
  }
  return commands;
}

bool show_error_dialog(std::string_view title, std::string_view message, const Session& session) {
  if (!session.has_display) return false;
  for (const std::vector<std::string>& command : error_dialog_commands(title, message, session)) {
    if (run(command)) return true;
  }
  log::warn(kArea, "no dialog program (zenity, kdialog or notify-send) could show the message");
  return false;
}

}  // namespace desktop

bool show_error_dialog(std::string_view title, std::string_view message) {
  return desktop::show_error_dialog(title, message, desktop::Session::current());
}

}  // namespace lumevo
