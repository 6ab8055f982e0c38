// The lessons folder's manifest.json: the content version and the two load
// lists (main page, slides window) in loading order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace lumevo::service {

struct LoadEntry {
  std::string kind;  // "style" for a style sheet; anything else is a script
  std::string path;  // a file's key
  std::optional<std::string> media;
};

struct Manifest {
  std::string version;
  // When set, the list's date ("2026-06-01T00:00:00Z"); otherwise the
  // newest change of the folder dates it.
  std::optional<std::string> date;
  std::vector<LoadEntry> index;
  std::vector<LoadEntry> audience;
};

// The error says what is wrong ("load.index[3].path is not text"), for the log.
Result<Manifest> parse_manifest(std::string_view text);
Result<Manifest> read_manifest(const std::filesystem::path& file);

OrderedJson to_json(const LoadEntry& entry);

}  // namespace lumevo::service
