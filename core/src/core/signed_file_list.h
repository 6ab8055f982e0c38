// The lesson list's signed text, made one way for lumevo-service, which signs
// it, and for the app, which checks the signature over it: two writers of
// this text that differ by one character make every list fail to verify.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace lumevo {

struct ListedFile {
  std::string path;
  std::string sha256;
  std::uint64_t size = 0;
};

// Whether a file's key can stand in the signed text: a line break would let
// two different lists read as the same text. The service leaves such a file
// out of its list; the app refuses a list that holds one.
bool listable_path(std::string_view path);

// For each entry in list order "<sha256> <size> <path>\n". Nothing when a
// path is not listable or a digest holds a space or a line break.
std::optional<std::string> file_list_message(const std::vector<ListedFile>& files);

// The text a whole lesson list is signed over, so that nothing a list says
// can be changed on its way: the heading line, one line of JSON holding its
// date, load lists and version (keys in order, as the JSON library writes an
// unordered object), then file_list_message. The host rebuilds it from the
// fields it was given; the service and the published folder sign it.
// Nothing when a file line cannot be written.
inline constexpr std::string_view kListHeading = "lumevo lesson list 2\n";
std::optional<std::string> signed_list_message(const Json& version, const Json& date,
                                               const Json& load,
                                               const std::vector<ListedFile>& files);

// A list's date: "YYYY-MM-DDTHH:MM:SSZ" in UTC, which orders as text.
bool is_list_date(std::string_view text);

}  // namespace lumevo
