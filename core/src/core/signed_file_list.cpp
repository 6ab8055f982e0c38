/*
 * Builds the exact text a lesson list is signed over and checks the pieces that go into it. One
 * entry that cannot be written makes the whole result nothing, so a list is never signed with a
 * file silently left out.
 */
#include "core/signed_file_list.h"

namespace lumevo {

bool listable_path(std::string_view path) {
  return path.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<std::string> file_list_message(const std::vector<ListedFile>& files) {
  std::string out;
  for (const auto& f : files) {
    // A path may hold spaces because it comes last and runs to the line's end; in a digest a space
    // would shift the fields.
    if (!listable_path(f.path) || f.sha256.find_first_of("\r\n ") != std::string::npos)
      return std::nullopt;
    out.append(f.sha256)
        .append(" ")
        .append(std::to_string(f.size))
        .append(" ")
        .append(f.path)
        .append("\n");
  }
  return out;
}

std::optional<std::string> signed_list_message(const Json& version, const Json& date,
                                               const Json& load,
                                               const std::vector<ListedFile>& files) {
  auto lines = file_list_message(files);
  if (!lines) return std::nullopt;
  const Json fields{{"date", date}, {"load", load}, {"version", version}};
  std::string out(kListHeading);
  // Indent -1 keeps the JSON on one line, and replace turns invalid UTF-8 into U+FFFD where dump
  // would otherwise throw.
  out += fields.dump(-1, ' ', false, Json::error_handler_t::replace);
  out += '\n';
  out += *lines;
  return out;
}

bool is_list_date(std::string_view text) {
  constexpr std::string_view kShape = "0000-00-00T00:00:00Z";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A '0' in the shape accepts any digit; other characters must match exactly.
    if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace lumevo
