// The chat with the developer on the command bridge: chat_call passes the
// chat's three requests to the developer's service with this computer's
// device id, and open_link opens Messenger or the developer's site in the
// desktop's browser.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "core/json.h"
#include "core/result.h"

namespace lumevo {
struct ServiceAnswer;
}

namespace lumevo::chat {

inline constexpr std::string_view kUnknownRequest = "Unknown chat request.";
inline constexpr std::string_view kOnlyTheseLinks =
    "Lumevo opens only Messenger links and links to the developer's site.";

// The hosts open_link opens: Messenger's short links and web site, and the
// developer's site, each with and without "www.".
inline const std::vector<std::string> kLinkHosts = {"m.me", "messenger.com", "www.messenger.com",
                                                    "lumevo.ph", "www.lumevo.ph"};

// Whether open_link may open an address: https, no user or password, the
// standard port, and a host of the list.
bool link_allowed(std::string_view url, const std::vector<std::string>& hosts = kLinkHosts);

// The random id that tells the developer's service this computer from
// another: made once (32 random bytes as hex) and kept in the data folder,
// readable by the teacher's account only.
Result<std::string> device_id(const std::filesystem::path& data_folder);

// What the page reads of a service answer: the JSON object with `status`
// added, the "did not understand" record, or offline.
OrderedJson page_answer(const ServiceAnswer& answer);

struct ChatServices {
  // Posts to "<base>/api/app/<name>"; the shared service call in Lumevo.
  std::function<ServiceAnswer(std::string_view name, Json body, std::stop_token stop)> post;
  // The device id, made on first use.
  std::function<Result<std::string>()> device;
  // Starts the desktop's handler for an https address.
  std::function<Result<void>(const std::string& url)> open_url;
  std::stop_token stop;
};

// The Linux desktop's opener: xdg-open, else gio open, started without a shell.
Result<void> open_with_desktop(const std::string& url);

void add_chat_commands(CommandTable& table, ChatServices services);

}  // namespace lumevo::chat
