// The app protocol: a request's address decoded and resolved through the
// fallback chain, with byte ranges, against the built-in front end and a few
// lesson files.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "core/utf8.h"
#include "main/app_protocol.h"
#include "main/assets.h"
#include "main/url_path.h"

namespace {

class Lessons final : public lumevo::LessonSource {
 public:
  std::optional<std::string> read(std::string_view key) const override {
    auto it = files_.find(std::string(key));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  std::string script(std::string_view list) const override {
    return "// " + std::string(list) + "\n";
  }

 private:
  std::map<std::string, std::string> files_{
      {"subjects/cookery/decks/cookery.js", "registerDeck({});\n"},
      {"subjects/cookery/pictures/egg.webp",
       std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(3000, 'x')},
      {"subjects/cookery/notes.html", "<p>notes</p>"},
      {"subjects/empty.txt", ""},
  };
};

// The request as bytes: the path, then after a line break the Range header's value.
lumevo::webview::Request request_of(std::string_view text) {
  const std::size_t split = text.find('\n');
  lumevo::webview::Request request;
  request.path = std::string(text.substr(0, split));
  request.url = "https://lumevo.localhost" + request.path;
  if (split != std::string_view::npos)
    request.headers.emplace_back("Range", std::string(text.substr(split + 1)));
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumevo::log::set_level(lumevo::log::Level::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const Lessons lessons;
  static const lumevo::AppProtocol protocol(lumevo::embedded_assets(), &lessons,
                                            "https://lumevo.localhost");

  const std::string decoded = lumevo::decode_url_path(text);
  if (lumevo::utf8::to_valid(decoded) != decoded) __builtin_trap();

  const lumevo::webview::Response response = protocol.handle(request_of(text));
  if (response.status == 206) {
    // A piece of a file is never larger than the file nor the piece limit.
    if (response.body.size() > 8 * 1024 * 1024) __builtin_trap();
  }
  if (response.status >= 200 && response.status < 300 && response.content_type.empty())
    __builtin_trap();
  return 0;
}
