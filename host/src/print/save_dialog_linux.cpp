#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>

#include "core/log.h"
#include "print/save_dialog.h"

extern char** environ;

namespace lumevo::print {
namespace {

constexpr const char* kArea = "save dialog";
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// How long the portal has to take the request (not the teacher's choice).
constexpr std::uint64_t kPortalCallLimit = 20'000'000;  // microseconds
constexpr std::uint64_t kStopCheck = 200'000;           // microseconds

bool executable(const std::filesystem::path& path) {
  return ::access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path);
}

std::optional<std::string> find_program(const std::string& name, const std::string& search_path) {
  std::stringstream folders(search_path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    auto candidate = std::filesystem::path(folder) / name;
    if (executable(candidate)) return candidate.string();
  }
  return std::nullopt;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The portal's answer to one request: the code (0 chosen, 1 cancelled, 2
// other) and the chosen addresses.
struct PortalAnswer {
  bool arrived = false;
  std::uint32_t code = 2;
  std::vector<std::string> uris;
};

int read_uris(sd_bus_message* m, std::vector<std::string>& uris) {
  int r = sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "as");
  if (r < 0) return r;
  r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "s");
  if (r < 0) return r;
  const char* uri = nullptr;
  while ((r = sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &uri)) > 0) uris.emplace_back(uri);
  if (r < 0) return r;
  if ((r = sd_bus_message_exit_container(m)) < 0) return r;
  return sd_bus_message_exit_container(m);
}

int on_response(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* answer = static_cast<PortalAnswer*>(userdata);
  answer->arrived = true;
  if (sd_bus_message_read(m, "u", &answer->code) < 0) return 0;
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return 0;
  while (sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &key) < 0) return 0;
    if (std::strcmp(key, "uris") == 0) {
      if (read_uris(m, answer->uris) < 0) return 0;
    } else if (sd_bus_message_skip(m, "v") < 0) {
      return 0;
    }
    if (sd_bus_message_exit_container(m) < 0) return 0;
  }
  return 0;
}

struct BusDeleter {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct SlotDeleter {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
struct MessageDeleter {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};

// The options record of FileChooser.SaveFile.
int append_options(sd_bus_message* m, const SaveRequest& request, const std::string& token) {
  int r = sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "{sv}");
  if (r < 0) return r;
  if ((r = sd_bus_message_append(m, "{sv}", "handle_token", "s", token.c_str())) < 0) return r;
  if ((r = sd_bus_message_append(m, "{sv}", "current_name", "s", request.file_name.c_str())) < 0)
    return r;
  if ((r = sd_bus_message_append(m, "{sv}", "modal", "b", 1)) < 0) return r;
  const char* name = request.filter_name.c_str();
  const char* pattern = request.pattern.c_str();
  if ((r = sd_bus_message_append(m, "{sv}", "filters", "a(sa(us))", 1, name, 1, 0u, pattern)) < 0)
    return r;
  if ((r = sd_bus_message_append(m, "{sv}", "current_filter", "(sa(us))", name, 1, 0u, pattern)) <
      0)
    return r;
  return sd_bus_message_close_container(m);
}

std::string bus_error_text(int r, const sd_bus_error& error) {
  if (error.message != nullptr) return error.message;
  return std::strerror(-r);
}

// nullopt: no portal answered, try the fallback. Otherwise the portal's outcome.
std::optional<Result<std::optional<std::filesystem::path>>> ask_portal(const SaveRequest& request,
                                                                       std::stop_token stop) {
  sd_bus* raw_bus = nullptr;
  if (int r = sd_bus_open_user(&raw_bus); r < 0) {
    log::info(kArea, std::string("no session bus: ") + std::strerror(-r));
    return std::nullopt;
  }
  std::unique_ptr<sd_bus, BusDeleter> bus(raw_bus);
  const char* unique = nullptr;
  if (sd_bus_get_unique_name(bus.get(), &unique) < 0) return std::nullopt;

  // The portal answers on a request object whose path follows from our name
  // and a token of ours: listen there before asking, so no answer is missed.
  std::string sender = unique + 1;  // without the leading ':'
  for (char& c : sender)
    if (c == '.') c = '_';
  std::mt19937 random(std::random_device{}());
  const std::string token = "lumevo" + std::to_string(random());
  const std::string request_path = std::string(kPortalPath) + "/request/" + sender + "/" + token;

  PortalAnswer answer;
  sd_bus_slot* raw_slot = nullptr;
  if (sd_bus_match_signal(bus.get(), &raw_slot, kPortal, request_path.c_str(),
                          "org.freedesktop.portal.Request", "Response", on_response, &answer) < 0)
    return std::nullopt;
  std::unique_ptr<sd_bus_slot, SlotDeleter> slot(raw_slot);

  sd_bus_message* raw_call = nullptr;
  if (sd_bus_message_new_method_call(bus.get(), &raw_call, kPortal, kPortalPath,
                                     "org.freedesktop.portal.FileChooser", "SaveFile") < 0)
    return std::nullopt;
  std::unique_ptr<sd_bus_message, MessageDeleter> call(raw_call);
  if (sd_bus_message_append(call.get(), "ss", request.parent_window.c_str(),
                            request.title.c_str()) < 0 ||
      append_options(call.get(), request, token) < 0)
    return std::nullopt;

  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw_reply = nullptr;
  int r = sd_bus_call(bus.get(), call.get(), kPortalCallLimit, &error, &raw_reply);
  std::unique_ptr<sd_bus_message, MessageDeleter> reply(raw_reply);
  if (r < 0) {
    log::info(kArea, "no desktop portal: " + bus_error_text(r, error));
    sd_bus_error_free(&error);
    return std::nullopt;
  }

  while (!answer.arrived) {
    if (stop.stop_requested()) {
      sd_bus_call_method(bus.get(), kPortal, request_path.c_str(), "org.freedesktop.portal.Request",
                         "Close", nullptr, nullptr, "");
      return Result<std::optional<std::filesystem::path>>(std::nullopt);
    }
    r = sd_bus_process(bus.get(), nullptr);
    if (r < 0)
      return Result<std::optional<std::filesystem::path>>(
          make_error(std::string("the desktop portal went away: ") + std::strerror(-r)));
    if (r > 0) continue;
    r = sd_bus_wait(bus.get(), kStopCheck);
    if (r < 0)
      return Result<std::optional<std::filesystem::path>>(
          make_error(std::string("the desktop portal went away: ") + std::strerror(-r)));
  }
  if (answer.code != 0 || answer.uris.empty())
    return Result<std::optional<std::filesystem::path>>(std::nullopt);
  auto path = save_dialog::path_of_file_uri(answer.uris.front());
  if (!path)
    return Result<std::optional<std::filesystem::path>>(
        make_error("the save dialog chose a place that is not a file on this computer: " +
                   answer.uris.front()));
  return Result<std::optional<std::filesystem::path>>(std::move(path));
}

class DesktopSaveDialog final : public SaveDialog {
 public:
  Result<std::optional<std::filesystem::path>> ask(const SaveRequest& request,
                                                   std::stop_token stop) override {
    if (auto answered = ask_portal(request, stop)) return std::move(*answered);
    const char* path = std::getenv("PATH");
    auto commands = save_dialog::fallback_commands(request, path ? path : "");
    if (commands.empty())
      return make_error("No save dialog could be shown: install zenity or kdialog.");
    return save_dialog::run_dialog_program(commands.front(), stop);
  }
};

}  // namespace

std::unique_ptr<SaveDialog> make_save_dialog() { return std::make_unique<DesktopSaveDialog>(); }

namespace save_dialog {

std::vector<std::vector<std::string>> fallback_commands(const SaveRequest& request,
                                                        const std::string& search_path) {
  std::vector<std::vector<std::string>> commands;
  if (auto zenity = find_program("zenity", search_path)) {
    commands.push_back({*zenity, "--file-selection", "--save", "--confirm-overwrite",
                        "--title=" + request.title, "--filename=" + request.file_name,
                        "--file-filter=" + request.filter_name + " | " + request.pattern});
  }
  if (auto kdialog = find_program("kdialog", search_path)) {
    commands.push_back({*kdialog, "--title", request.title, "--getsavefilename", request.file_name,
                        request.filter_name + " (" + request.pattern + ")"});
  }
  return commands;
}

std::vector<std::vector<std::string>> folder_commands(const std::string& title,
                                                      const std::string& search_path) {
  std::vector<std::vector<std::string>> commands;
  if (auto zenity = find_program("zenity", search_path))
    commands.push_back({*zenity, "--file-selection", "--directory", "--title=" + title});
  if (auto kdialog = find_program("kdialog", search_path))
    commands.push_back({*kdialog, "--title", title, "--getexistingdirectory"});
  return commands;
}

Result<std::optional<std::filesystem::path>> choose_folder(const std::string& title,
                                                           std::stop_token stop) {
  const char* path = std::getenv("PATH");
  auto commands = folder_commands(title, path ? path : "");
  if (commands.empty()) return make_error("No folder dialog could be shown: install zenity or kdialog.");
  return run_dialog_program(commands.front(), stop);
}

std::optional<std::filesystem::path> path_of_file_uri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() <= kScheme.size() || uri.compare(0, kScheme.size(), kScheme) != 0)
    return std::nullopt;
  std::string_view rest = std::string_view(uri).substr(kScheme.size());
  // "file:///home/..." has an empty host; "file://localhost/..." names this one.
  if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
  if (!rest.starts_with('/')) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const int hi = i + 2 < rest.size() ? hex_value(rest[i + 1]) : -1;
    const int lo = i + 2 < rest.size() ? hex_value(rest[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return std::filesystem::path(path);
}

Result<std::optional<std::filesystem::path>> run_dialog_program(
    const std::vector<std::string>& command, std::stop_token stop) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0)
    return make_error(std::string("start the save dialog: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return make_error("start " + command.front() + ": " + std::strerror(spawned));
  }

  std::string printed;
  char buffer[4096];
  bool stopped = false;
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(kStopCheck / 1000));
    if (stop.stop_requested() && !stopped) {
      ::kill(pid, SIGTERM);
      stopped = true;
    }
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      printed.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // end of output: the program has ended or closed it
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopped) return std::optional<std::filesystem::path>();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return std::optional<std::filesystem::path>();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return make_error("the save dialog (" + command.front() + ") failed");
  while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
  if (printed.empty() || printed.front() != '/')
    return make_error("the save dialog (" + command.front() + ") named no file");
  return std::optional<std::filesystem::path>(std::filesystem::path(printed));
}

}  // namespace save_dialog
}  // namespace lumevo::print
