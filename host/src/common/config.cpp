#include "common/config.h"

#include <cstdlib>

namespace lumevo::config {
namespace {

constexpr const char* kDefaultServiceBases =
    "https://content.lumevo.orvanta.ph,https://content-backup.lumevo.orvanta.ph";

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  auto flush = [&] {
    auto b = item.find_first_not_of(" \t");
    auto e = item.find_last_not_of(" \t/");
    if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
    item.clear();
  };
  for (char c : text) {
    if (c == ',') flush();
    else item += c;
  }
  flush();
  return out;
}

}  // namespace

std::string setting(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  return v;
}

std::vector<std::string> service_bases() {
  return split_list(setting("LUMEVO_SERVICE_BASES", kDefaultServiceBases));
}

}  // namespace lumevo::config
