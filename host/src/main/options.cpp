#include "main/options.h"

#include <charconv>

namespace lumevo {
namespace {

bool parse_int(std::string_view text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

Result<std::vector<webview::ScreenSize>> parse_screens(std::string_view text) {
  std::vector<webview::ScreenSize> screens;
  while (!text.empty()) {
    auto comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    auto x = item.find('x');
    webview::ScreenSize s;
    if (x == std::string_view::npos || !parse_int(item.substr(0, x), s.width) ||
        !parse_int(item.substr(x + 1), s.height) || s.width < 200 || s.height < 200 ||
        s.width > 16384 || s.height > 16384)
      return make_error("--screens takes sizes such as 1600x900,1280x720; \"" + std::string(item) +
                        "\" is not one");
    screens.push_back(s);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (screens.empty()) return make_error("--screens needs at least one size, such as 1600x900");
  return screens;
}

}  // namespace

std::string usage() {
  return "usage: lumevo [--headless] [--screens=WxH,WxH] [--data-dir=PATH]\n"
         "              [--remote-debugging-port=N] [--pictures=DIR]\n";
}

Result<StartOptions> parse_options(const std::vector<std::string>& args, bool has_display) {
  StartOptions o;
  if (!has_display) o.headless = webview::Headless::Yes;
  for (const auto& arg : args) {
    auto value_of = [&](std::string_view flag) -> std::optional<std::string> {
      std::string prefix = std::string(flag) + "=";
      if (arg.starts_with(prefix)) return arg.substr(prefix.size());
      return std::nullopt;
    };
    if (arg == "--headless") {
      o.headless = webview::Headless::Yes;
    } else if (auto list = value_of("--screens")) {
      auto screens = parse_screens(*list);
      if (!screens) return screens.error();
      o.screens = *screens;
    } else if (auto folder = value_of("--data-dir")) {
      if (folder->empty()) return make_error("--data-dir needs a folder");
      o.data_dir = std::filesystem::absolute(*folder);
    } else if (auto port = value_of("--remote-debugging-port")) {
      if (!parse_int(*port, o.remote_debugging_port) || o.remote_debugging_port < 1 ||
          o.remote_debugging_port > 65535)
        return make_error("--remote-debugging-port takes a port number from 1 to 65535");
    } else if (auto pictures = value_of("--pictures")) {
      if (pictures->empty()) return make_error("--pictures needs a folder");
      o.pictures_dir = std::filesystem::absolute(*pictures);
    } else {
      return make_error("unknown option " + arg);
    }
  }
  return o;
}

}  // namespace lumevo
