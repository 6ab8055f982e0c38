#include <sys/utsname.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/os_name.h"

namespace lumevo {
namespace {

// One value of os-release: shell-style, optionally quoted, with backslash
// escapes inside double quotes.
std::string unquote(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    char quote = raw.front();
    raw = raw.substr(1, raw.size() - 2);
    if (quote == '\'') return std::string(raw);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      out += raw[i];
    }
    return out;
  }
  return std::string(raw);
}

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// "Debian GNU/Linux 12 (bookworm)" -> "Debian GNU/Linux 12": the codename
// says nothing the version does not.
std::string without_codename(const std::string& pretty) {
  std::string s = trim(pretty);
  if (!s.empty() && s.back() == ')') {
    auto open = s.rfind('(');
    if (open != std::string::npos && open > 0) return trim(std::string_view(s).substr(0, open));
  }
  return s;
}

}  // namespace

std::string os_name_from(const std::filesystem::path& os_release, std::string_view kernel_release) {
  std::ifstream in(os_release);
  if (!in) return "linux";
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    values[trim(std::string_view(line).substr(0, eq))] =
        unquote(trim(std::string_view(line).substr(eq + 1)));
  }

  std::string product;
  if (auto it = values.find("PRETTY_NAME"); it != values.end())
    product = without_codename(it->second);
  if (product.empty()) {
    auto name = values.find("NAME");
    auto version = values.find("VERSION_ID");
    product = name != values.end() ? trim(name->second) : std::string("Linux");
    if (product.empty()) product = "Linux";
    const std::string number = version != values.end() ? trim(version->second) : std::string();
    if (!number.empty()) product.append(" ").append(number);
  }
  std::string build = trim(kernel_release);
  if (build.empty()) return product;
  product.append(" (").append(build).append(")");
  return product;
}

const std::string& os_name() {
  static const std::string name = [] {
    struct utsname info {};
    std::string kernel = ::uname(&info) == 0 ? info.release : "";
    std::filesystem::path file = "/etc/os-release";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) file = "/usr/lib/os-release";
    return os_name_from(file, kernel);
  }();
  return name;
}

}  // namespace lumevo
