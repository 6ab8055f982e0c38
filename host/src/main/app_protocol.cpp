#include "main/app_protocol.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <utility>

#include "core/json.h"
#include "core/utf8.h"
#include "main/url_path.h"

namespace lumevo {

namespace {

constexpr std::string_view kLessonPrefix = "subjects/";
constexpr std::string_view kScriptHeading =
    "// The lessons on this computer, loaded in order (made by the app's core).\n";

// One answer of the protocol must stay far below the DevTools message limit
// (the body travels Base64-encoded): media asks for ranges and gets them in
// pieces no larger than this.
constexpr std::uint64_t kMaxRangeBytes = 8 * 1024 * 1024;

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string_view> header(const webview::Request& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (equals_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Enough of a file's start for every signature the content type looks for.
constexpr std::uint64_t kSniffBytes = 512;

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
};

enum class RangeKind { None, Satisfiable, Unsatisfiable };

// "bytes=a-b", "bytes=a-" or "bytes=-n". Anything else (several ranges, other
// units, nonsense) is ignored, which HTTP allows: the whole body is sent.
// Every range, a suffix too, is cut to kMaxRangeBytes; Content-Range then
// says how much came and the browser asks for the rest.
std::pair<RangeKind, ByteRange> parse_range(std::string_view value, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  if (value.substr(0, kUnit.size()) != kUnit) return {RangeKind::None, {}};
  value.remove_prefix(kUnit.size());
  const std::size_t dash = value.find('-');
  if (dash == std::string_view::npos || value.find(',') != std::string_view::npos) {
    return {RangeKind::None, {}};
  }
  const std::string_view from = value.substr(0, dash);
  const std::string_view to = value.substr(dash + 1);
  ByteRange range;
  if (from.empty()) {
    const auto suffix = parse_number(to);
    if (!suffix) return {RangeKind::None, {}};
    if (*suffix == 0 || size == 0) return {RangeKind::Unsatisfiable, {}};
    range = {size - std::min(*suffix, size), size - 1};
  } else {
    const auto first = parse_number(from);
    if (!first) return {RangeKind::None, {}};
    std::optional<std::uint64_t> last;
    if (!to.empty()) {
      last = parse_number(to);
      if (!last || *last < *first) return {RangeKind::None, {}};
    }
    if (*first >= size) return {RangeKind::Unsatisfiable, {}};
    range = {*first, last ? std::min(*last, size - 1) : size - 1};
  }
  range.last = std::min(range.last, range.first + kMaxRangeBytes - 1);
  return {RangeKind::Satisfiable, range};
}

void add_common_headers(webview::Response& response, const std::string& origin) {
  response.headers.emplace_back("Access-Control-Allow-Origin", origin);
  // A cached answer would never reach the host again, and lessons change on sync.
  response.headers.emplace_back("Cache-Control", "no-cache");
  // Every answer, not only pages: a lesson file or an error text that a
  // browser took for a page would still run under the policy, and nosniff
  // keeps it from being taken for anything but its own type.
  response.headers.emplace_back("Content-Security-Policy", content_security_policy());
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

void answer_text(webview::Response& response, int status, std::string text) {
  response.status = status;
  response.content_type = "text/plain";
  response.body = std::move(text);
}

}  // namespace

std::string content_security_policy() {
  static constexpr std::array<std::string_view, 9> kDirectives{
      "default-src 'self'",
      "script-src 'self'",
      "style-src 'self' 'unsafe-inline'",
      "img-src 'self' data: blob:",
      "font-src 'self' data:",
      "media-src 'self' data: blob:",
      // Pages call the host through the web view's own binding, never over
      // the network: they fetch only what this protocol serves.
      "connect-src 'self'",
      "object-src 'none'",
      "base-uri 'self'",
  };
  std::string policy;
  for (std::string_view directive : kDirectives) {
    if (!policy.empty()) policy += "; ";
    policy += directive;
  }
  return policy;
}

AppProtocol::AppProtocol(const AssetTable& assets, const LessonSource* lessons, std::string origin,
                         std::string version)
    : assets_(assets),
      lessons_(lessons),
      origin_(std::move(origin)),
      version_(std::move(version)) {}

std::unique_ptr<LessonFile> AppProtocol::find(std::string_view key) const {
  if (!key.empty() && key.front() == '/') key.remove_prefix(1);
  if (key == "content-audience.js") {
    return file_in_memory(lessons_ ? lessons_->script("audience") : std::string(kScriptHeading));
  }
  if (key == "app-version.js") {
    // The version comes from the installed bundle's VERSION file, as a module
    // the About dialog imports: written as a JSON string so whatever that file
    // holds stays a string in the page.
    return file_in_memory("export const LUMEVO_VERSION = " + Json(version_).dump(-1, ' ', true) + ";\n");
  }
  if (key == "content-index.js") {
    return file_in_memory(lessons_ ? lessons_->script("index") : std::string(kScriptHeading));
  }
  if (key.substr(0, kLessonPrefix.size()) != kLessonPrefix) {
    std::optional<std::string> asset = assets_.get(key);
    return asset ? file_in_memory(std::move(*asset)) : nullptr;
  }

  // The key goes to the store as text: the store matches it against its own
  // index and never turns it into a path, so ".." leads nowhere.
  std::unique_ptr<LessonFile> lesson = lessons_ ? lessons_->open_file(key) : nullptr;
  if (!lesson && ends_with(key, ".js")) return file_in_memory(std::string(kMissingLessonStub));
  return lesson;
}

std::optional<std::string> AppProtocol::get(std::string_view key) const {
  std::unique_ptr<LessonFile> file = find(key);
  if (!file) return std::nullopt;
  return file->read(0, static_cast<std::size_t>(file->size()));
}

webview::Response AppProtocol::handle(const webview::Request& request) const {
  std::string path = decode_url_path(request.path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  std::string served_key;
  std::unique_ptr<LessonFile> file;
  for (std::string candidate :
       {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    file = find(candidate);
    if (file) {
      served_key = std::move(candidate);
      break;
    }
  }

  webview::Response response;
  add_common_headers(response, origin_);
  if (!file) {
    answer_text(response, 404, "Not found.");
    return response;
  }
  constexpr std::string_view kUnreadable = "This file could not be read.";

  if (ends_with(served_key, ".html")) {
    // A page is text, sent whole.
    std::optional<std::string> page = file->read(0, static_cast<std::size_t>(file->size()));
    if (!page) {
      answer_text(response, 500, std::string(kUnreadable));
      return response;
    }
    file = file_in_memory(utf8::to_valid(*page));
  }
  response.headers.emplace_back("Accept-Ranges", "bytes");

  const std::uint64_t size = file->size();
  const std::optional<std::string_view> range = header(request, "Range");
  const auto [kind, bytes] =
      range ? parse_range(*range, size) : std::pair{RangeKind::None, ByteRange{}};
  if (kind == RangeKind::None) {
    std::optional<std::string> whole = file->read(0, static_cast<std::size_t>(size));
    if (!whole) {
      answer_text(response, 500, std::string(kUnreadable));
      return response;
    }
    // The type names what is sent: a page that stands in for a missing file
    // is still a page.
    response.content_type = content_type_for(served_key, *whole);
    response.body = std::move(*whole);
    return response;
  }

  // A range is read on its own; the type still comes from the file's start.
  std::optional<std::string> head =
      file->read(0, static_cast<std::size_t>(std::min(size, kSniffBytes)));
  std::optional<std::string> part;
  if (kind == RangeKind::Satisfiable && head) {
    part = file->read(bytes.first, static_cast<std::size_t>(bytes.last - bytes.first + 1));
  }
  if (!head ||
      (kind == RangeKind::Satisfiable && (!part || part->size() != bytes.last - bytes.first + 1))) {
    answer_text(response, 500, std::string(kUnreadable));
    return response;
  }
  response.content_type = content_type_for(served_key, *head);
  if (kind == RangeKind::Unsatisfiable) {
    response.status = 416;
    response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return response;
  }
  response.status = 206;
  response.headers.emplace_back("Content-Range", "bytes " + std::to_string(bytes.first) + "-" +
                                                     std::to_string(bytes.last) + "/" +
                                                     std::to_string(size));
  response.body = std::move(*part);
  return response;
}

}  // namespace lumevo
