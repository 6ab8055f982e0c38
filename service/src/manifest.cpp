/*
 * Turns the text of a manifest into a Manifest, or into an error that names the field at fault.
 * read_manifest loads a file and passes its text to parse_manifest, which checks version, date and
 * load in turn and uses parse_list for both load lists. The first problem ends the parsing, so a
 * caller gets a complete Manifest or none. to_json goes the other way for one entry.
 */
#include "manifest.h"

#include <fstream>
#include <sstream>

#include "core/signed_file_list.h"

namespace lumevo::service {
namespace {

// The position is part of each entry's error: a fourth entry of the index list without a path
// gives "load.index[3].path is not a text". Order is kept, since it is the loading order. An empty
// list is accepted, a missing one is not.
Result<std::vector<LoadEntry>> parse_list(const Json& load, const std::string& name) {
  const std::string where = "load." + name;
  auto list = load.find(name);
  if (list == load.end()) return make_error(where + " is missing");
  if (!list->is_array()) return make_error(where + " is not a list");
  std::vector<LoadEntry> entries;
  entries.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& item = (*list)[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!item.is_object()) return make_error(at + " is not an object");
    // Missing, not a string and empty all answer nothing, so one check per required field is
    // enough.
    auto text = [&item](const char* field) -> std::optional<std::string> {
      auto value = item.find(field);
      if (value == item.end() || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
      return value->get<std::string>();
    };
    LoadEntry entry;
    auto kind = text("kind");
    if (!kind) return make_error(at + ".kind is not a text");
    auto path = text("path");
    if (!path) return make_error(at + ".path is not a text");
    entry.kind = std::move(*kind);
    entry.path = std::move(*path);
    // A null media counts as absent. Unlike kind and path, an empty text is accepted and kept.
    if (auto media = item.find("media"); media != item.end() && !media->is_null()) {
      if (!media->is_string()) return make_error(at + ".media is not a text");
      entry.media = media->get<std::string>();
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

Result<Manifest> parse_manifest(std::string_view text) {
  // With exceptions off, bad JSON comes back as a discarded value, which must be tested before
  // anything else is asked of it.
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return make_error("not JSON");
  if (!doc.is_object()) return make_error("not a JSON object");
  Manifest manifest;
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_string() || version->get_ref<const std::string&>().empty())
    return make_error("version is not a text");
  manifest.version = version->get<std::string>();
  // The date may be left out, but one that is present must be valid; a null is refused too.
  if (auto date = doc.find("date"); date != doc.end()) {
    if (!date->is_string() || !is_list_date(date->get_ref<const std::string&>()))
      return make_error("date is not a time such as 2026-06-01T00:00:00Z");
    manifest.date = date->get<std::string>();
  }
  auto load = doc.find("load");
  if (load == doc.end() || !load->is_object()) return make_error("load is not an object");
  auto index = parse_list(*load, "index");
  if (!index) return index.error();
  auto audience = parse_list(*load, "audience");
  if (!audience) return audience.error();
  manifest.index = std::move(*index);
  manifest.audience = std::move(*audience);
  return manifest;
}

Result<Manifest> read_manifest(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return make_error("read " + file.string() + ": cannot open");
  std::ostringstream text;
  // An empty file leaves an empty text, which parse_manifest turns down as not JSON.
  text << in.rdbuf();
  if (in.bad()) return make_error("read " + file.string() + ": read failed");
  auto manifest = parse_manifest(text.str());
  if (!manifest) return Error::wrap(file.string(), manifest.error());
  return manifest;
}

OrderedJson to_json(const LoadEntry& entry) {
  OrderedJson out{{"kind", entry.kind}, {"path", entry.path}};
  if (entry.media) out["media"] = *entry.media;
  return out;
}

}  // namespace lumevo::service
