#include "chat/chat_commands.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/log.h"
#include "content/service_call.h"
#include "platform/atomic_file.h"

extern char** environ;

namespace lumevo::chat {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kArea = "chat";
constexpr const char* kDeviceFile = "device-id";
constexpr std::size_t kDeviceBytes = 32;

const char* const kActions[] = {"chat", "chat-send", "chat-picture"};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A part of a parsed address, or empty when it has none.
std::string url_part(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string out = value;
  curl_free(value);
  return out;
}

bool good_device(std::string_view id) {
  return id.size() == 2 * kDeviceBytes && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

Result<void> spawn_detached(const char* const argv[]) {
  pid_t pid = 0;
  const int failed =
      posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (failed != 0) return make_error(std::strerror(failed));
  // The opener hands the address over and ends; reaped apart so the loop never waits.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace

bool link_allowed(std::string_view text, const std::vector<std::string>& hosts) {
  if (text.empty() || text.size() > 2000) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
  CURLU* url = curl_url();
  if (url == nullptr) return false;
  const bool parsed = curl_url_set(url, CURLUPART_URL, std::string(text).c_str(), 0) == CURLUE_OK;
  const bool ok =
      parsed && lower(url_part(url, CURLUPART_SCHEME)) == "https" &&
      url_part(url, CURLUPART_USER).empty() && url_part(url, CURLUPART_PASSWORD).empty() &&
      (url_part(url, CURLUPART_PORT).empty() || url_part(url, CURLUPART_PORT) == "443") &&
      std::find(hosts.begin(), hosts.end(), lower(url_part(url, CURLUPART_HOST))) != hosts.end();
  curl_url_cleanup(url);
  // The scheme is spelled exactly, so no handler is asked to guess.
  return ok && lower(std::string(text.substr(0, 8))) == "https://";
}

Result<std::string> device_id(const fs::path& data_folder) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const fs::path file = data_folder / kDeviceFile;
  {
    std::ifstream in(file);
    std::string kept;
    if (in && std::getline(in, kept) && good_device(kept)) return kept;
  }
  unsigned char random[kDeviceBytes];
  std::size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(std::string("device id: ") + std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (const unsigned char b : random) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  std::error_code ec;
  fs::create_directories(data_folder, ec);
  if (auto written = write_file_atomically(file, id + "\n"); !written)
    return Error::wrap("device id", written.error());
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
  return id;
}

OrderedJson page_answer(const ServiceAnswer& answer) {
  if (answer.offline || answer.cancelled) return OrderedJson{{"ok", false}, {"offline", true}};
  if (!answer.understood) return OrderedJson{{"error", kNotUnderstood}, {"status", answer.status}};
  OrderedJson value = answer.value;
  if (value.is_object()) value["status"] = answer.status;
  return value;
}

Result<void> open_with_desktop(const std::string& url) {
  const char* xdg[] = {"xdg-open", url.c_str(), nullptr};
  auto opened = spawn_detached(xdg);
  if (opened) return opened;
  const char* gio[] = {"gio", "open", url.c_str(), nullptr};
  if (spawn_detached(gio)) return {};
  return opened;
}

void add_chat_commands(CommandTable& table, ChatServices services) {
  auto shared = std::make_shared<const ChatServices>(std::move(services));
  table.add(
      {"chat_call",
       {{"action", ArgType::Text}, {"body", ArgType::Any}},
       RunOn::Worker,
       [shared](const Json& args) -> Result<OrderedJson> {
         const std::string action = args["action"].get<std::string>();
         if (std::find(std::begin(kActions), std::end(kActions), action) == std::end(kActions))
           return OrderedJson{{"ok", false}, {"error", kUnknownRequest}};
         Json body = args["body"].is_object() ? args["body"] : Json::object();
         auto device = shared->device();
         if (!device) {
           log::warn(kArea, device.error().message);
           return OrderedJson{{"ok", false},
                              {"error", "The chat could not be reached. Try again in a moment."}};
         }
         body["device"] = *device;
         return page_answer(shared->post(action, std::move(body), shared->stop));
       }});
  table.add({"open_link",
             {{"url", ArgType::Text}},
             RunOn::Loop,
             [shared](const Json& args) -> Result<OrderedJson> {
               const std::string url = args["url"].get<std::string>();
               if (!link_allowed(url))
                 return OrderedJson{{"ok", false}, {"error", kOnlyTheseLinks}};
               if (auto opened = shared->open_url(url); !opened)
                 return OrderedJson{
                     {"ok", false},
                     {"error", "The browser could not be opened: " + opened.error().message}};
               return OrderedJson{{"ok", true}};
             }});
}

}  // namespace lumevo::chat
