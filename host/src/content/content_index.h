// The content store's index: which lesson files are on the computer, with the
// digest of each, and the two load lists the pages load them in.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace lumevo {

struct LoadEntry {
  std::string kind;  // "style" for a style sheet; anything else loads as a script
  std::string path;
  std::optional<std::string> media;

  bool operator==(const LoadEntry&) const = default;
};

struct LoadLists {
  std::vector<LoadEntry> index;     // the main page
  std::vector<LoadEntry> audience;  // the slides window

  bool operator==(const LoadLists&) const = default;
};

struct ContentIndex {
  std::string version;
  std::map<std::string, std::string, std::less<>>
      files;  // key -> lower-case hex SHA-256, by key as index.json keeps them
  LoadLists load;

  bool operator==(const ContentIndex&) const = default;
};

// The index as stored in index.json, or nothing when the text is not an index.
std::optional<ContentIndex> parse_index(std::string_view text);

// One line of JSON, keys in the order version, files, load; the files by key.
std::string index_line(const ContentIndex& index);

// A key the pages may load: under "subjects/", with no empty, "." or ".."
// part, so a load list can never bring in one of the app's own files.
bool is_lesson_key(std::string_view path);

// The load lists of a content answer. Whatever is not of the expected shape
// becomes an empty list, and entries without a text path or with a path that
// is not a lesson key are left out.
LoadLists load_lists_from(const Json& load);

}  // namespace lumevo
