// The update feed as the updater reads it from the network: the feed object,
// semantic versions and their order, the address placeholders and which
// addresses a release may come from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "update/feed.h"

namespace update = lumevo::update;

namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

void check_order(std::string_view a_text, std::string_view b_text) {
  const auto a = update::parse_semver(a_text);
  const auto b = update::parse_semver(b_text);
  if (a && update::compare(*a, *a) != 0) __builtin_trap();
  if (a && b) {
    const int ab = update::compare(*a, *b);
    const int ba = update::compare(*b, *a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto feed = update::parse_feed(text)) {
    // What the parser lets through carries a semantic version.
    if (!update::parse_semver(feed->version)) __builtin_trap();
    auto newer = update::newer_release(*feed, "0.5.8");
    if (!newer) __builtin_trap();
    if (*newer) {
      if (update::compare(*update::parse_semver((*newer)->version),
                          *update::parse_semver("0.5.8")) <= 0)
        __builtin_trap();
    }
    // No downgrades: the feed's own version is never newer than itself.
    if (auto same = update::newer_release(*feed, feed->version); !same || *same) __builtin_trap();
    if (update::check_address(feed->url) && !starts_with_nocase(feed->url, "https://") &&
        !starts_with_nocase(feed->url, "http://"))
      __builtin_trap();
  }

  // Two lines as two versions.
  const auto newline = text.find('\n');
  if (newline != std::string_view::npos)
    check_order(text.substr(0, newline), text.substr(newline + 1));
  else
    check_order(text, text);

  update::Placeholders values;
  values.current_version = "0.5.8";
  values.bundle_type = "tar.gz";
  const std::string filled = update::fill_placeholders(text, values);
  if (filled.find("{{target}}") != std::string::npos &&
      text.find("{{target}}") == std::string::npos)
    __builtin_trap();
  if (auto allowed = update::check_address(text);
      allowed && !starts_with_nocase(text, "https://") && !starts_with_nocase(text, "http://"))
    __builtin_trap();
  return 0;
}
