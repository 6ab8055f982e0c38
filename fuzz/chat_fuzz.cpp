// The chat's requests as lumevo-service reads them (any JSON body for chat,
// chat-send and chat-picture, and the developer's form fields) against an
// in-memory store, and the addresses open_link is given on the host.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chat/chat_commands.h"
#include "chat_service.h"
#include "chat_store.h"
#include "core/log.h"

namespace {

lumevo::service::ChatService& chat() {
  static auto store = std::move(lumevo::service::ChatStore::open(":memory:").value());
  static lumevo::service::ChatService service(*store, {});
  return service;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumevo::log::set_level(lumevo::log::Level::Error);
  chat();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lumevo::Json body = lumevo::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (body.is_object()) {
    using Handler =
        lumevo::service::ChatAnswer (lumevo::service::ChatService::*)(const lumevo::Json&);
    for (const Handler handler :
         {&lumevo::service::ChatService::chat, &lumevo::service::ChatService::send,
          &lumevo::service::ChatService::picture}) {
      const auto answer = (chat().*handler)(body);
      // Every answer is a record that says whether it went.
      if (!answer.body.is_object() || !answer.body.contains("ok")) __builtin_trap();
      if (answer.status == 200 && answer.body["ok"] != true) __builtin_trap();
    }
  }
  (void)lumevo::service::form_field(text, "text");
  const std::string escaped = lumevo::service::escape_html(text);
  if (escaped.find_first_of("<>\"'") != std::string::npos) __builtin_trap();
  // Only an https address is ever handed to the desktop's opener.
  if (lumevo::chat::link_allowed(text)) {
    std::string scheme(text.substr(0, 8));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "https://") __builtin_trap();
  }
  return 0;
}
