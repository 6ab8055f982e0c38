#include "update/feed.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/json.h"

namespace lumevo::update {
namespace {

constexpr std::string_view kNotUnderstood =
    "The Lumevo server sent an answer the app did not understand.";

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> number(std::string_view s) {
  // No leading zeros, as semantic versions require.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = s.find(by);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  });
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// Percent-encoded braces may be written in either case ("%7b" or "%7B").
void replace_encoded(std::string& text, std::string_view name, std::string_view to) {
  const std::string wanted = lower("%7B%7B" + std::string(name) + "%7D%7D");
  for (std::size_t at = 0; at + wanted.size() <= text.size();) {
    if (lower(std::string_view(text).substr(at, wanted.size())) == wanted) {
      text.replace(at, wanted.size(), to);
      at += to.size();
    } else {
      ++at;
    }
  }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    const auto build = text.substr(plus + 1);
    for (auto part : split(build, '.'))
      if (!identifier_chars(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  SemVer v;
  const auto major = number(core[0]);
  const auto minor = number(core[1]);
  const auto patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  if (!pre.empty()) {
    for (auto part : split(pre, '.')) {
      if (!identifier_chars(part)) return std::nullopt;
      if (all_digits(part) && !number(part)) return std::nullopt;  // leading zero
      v.pre_release.emplace_back(part);
    }
  }
  return v;
}

int compare(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release ranks above any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty())
    return a.pre_release.empty() == b.pre_release.empty() ? 0 : (a.pre_release.empty() ? 1 : -1);
  const std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    if (x == y) continue;
    const bool xn = all_digits(x);
    const bool yn = all_digits(y);
    if (xn && yn) {
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      return x < y ? -1 : 1;
    }
    if (xn != yn) return xn ? -1 : 1;  // numbers rank below words
    return x < y ? -1 : 1;
  }
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

Result<Release> parse_feed(std::string_view body, std::string_view platform) {
  const Json feed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!feed.is_object()) return make_error(std::string(kNotUnderstood));
  Release release;
  const auto text = [](const Json& object, const char* key) -> std::optional<std::string> {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto version = text(feed, "version");
  if (!version) return make_error(std::string(kNotUnderstood));
  if (!parse_semver(*version))
    return make_error("The update's version \"" + *version + "\" is not a version number.");
  release.version = *version;
  release.notes = text(feed, "notes").value_or("");
  release.pub_date = text(feed, "pub_date").value_or("");

  const Json* source = &feed;
  if (const auto platforms = feed.find("platforms"); platforms != feed.end()) {
    if (!platforms->is_object()) return make_error(std::string(kNotUnderstood));
    const auto entry = platforms->find(std::string(platform));
    if (entry != platforms->end()) {
      if (!entry->is_object()) return make_error(std::string(kNotUnderstood));
      source = &*entry;
    } else if (!feed.contains("url") && !feed.contains("signature")) {
      return make_error("The update is not made for this computer (" + std::string(platform) +
                        ").");
    }
  }
  const auto signature = text(*source, "signature");
  if (!signature) return make_error("the `signature` field was not set on the updater response");
  const auto url = text(*source, "url");
  if (!url) return make_error("the `url` field was not set on the updater response");
  release.signature = *signature;
  release.url = *url;
  return release;
}

Result<std::optional<Release>> newer_release(const Release& feed, std::string_view current) {
  const auto running = parse_semver(current);
  if (!running) return make_error("This Lumevo's version is not a version number.");
  const auto offered = parse_semver(feed.version);
  if (!offered) return make_error("The update's version is not a version number.");
  if (compare(*offered, *running) <= 0) return std::optional<Release>();
  return std::optional<Release>(feed);
}

std::string fill_placeholders(std::string_view address, const Placeholders& values) {
  std::string out(address);
  const std::pair<std::string_view, const std::string&> names[] = {
      {"current_version", values.current_version},
      {"target", values.target},
      {"arch", values.arch},
      {"bundle_type", values.bundle_type},
  };
  for (const auto& [name, value] : names) {
    replace_all(out, "{{" + std::string(name) + "}}", value);
    replace_encoded(out, name, value);
  }
  return out;
}

Result<void> check_address(std::string_view address) {
  const std::string lowered = lower(address);
  if (lowered.rfind("https://", 0) == 0) {
    if (lowered.size() == 8) return make_error("The update address has no host.");
    return {};
  }
  if (lowered.rfind("http://", 0) != 0)
    return make_error("The update address must start with https://.");
  // The host part: up to the first "/", "?" or "#", without a user part or port.
  std::string_view rest = std::string_view(lowered).substr(7);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.find('@') != std::string_view::npos)
    return make_error("The update address must not hold a user name.");
  std::string_view host = rest;
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return make_error("The update address is not valid.");
    host = host.substr(1, close - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  const bool loopback_v4 = [&] {
    const auto parts = split(host, '.');
    if (parts.size() != 4 || parts[0] != "127") return false;
    return std::all_of(parts.begin(), parts.end(), [](std::string_view p) {
      const auto n = number(p);
      return n && *n <= 255;
    });
  }();
  if (loopback_v4 || host == "::1" || host == "localhost") return {};
  return make_error(
      "Plain http is taken only from this computer; the update address must use https.");
}

}  // namespace lumevo::update
