#include "content/content_index.h"

namespace lumevo {
namespace {

std::vector<LoadEntry> entries_from(const Json& list) {
  std::vector<LoadEntry> out;
  if (!list.is_array()) return out;
  out.reserve(list.size());
  for (const auto& item : list) {
    if (!item.is_object()) continue;
    auto path = item.find("path");
    if (path == item.end() || !path->is_string() ||
        !is_lesson_key(path->get_ref<const std::string&>()))
      continue;
    LoadEntry entry;
    entry.path = path->get<std::string>();
    if (auto kind = item.find("kind"); kind != item.end() && kind->is_string()) {
      entry.kind = kind->get<std::string>();
    }
    if (auto media = item.find("media"); media != item.end() && media->is_string()) {
      entry.media = media->get<std::string>();
    }
    out.push_back(std::move(entry));
  }
  return out;
}

// A stored index is trusted only whole: one wrong part means the file was not
// written by this store, and an empty store is the safe reading of it.
std::optional<std::vector<LoadEntry>> strict_entries_from(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<LoadEntry> out;
  out.reserve(list.size());
  for (const auto& item : list) {
    if (!item.is_object()) return std::nullopt;
    auto kind = item.find("kind");
    auto path = item.find("path");
    auto media = item.find("media");
    if (kind == item.end() || !kind->is_string() || path == item.end() || !path->is_string()) {
      return std::nullopt;
    }
    if (media != item.end() && !media->is_string()) return std::nullopt;
    LoadEntry entry{kind->get<std::string>(), path->get<std::string>(), std::nullopt};
    if (media != item.end()) entry.media = media->get<std::string>();
    out.push_back(std::move(entry));
  }
  return out;
}

OrderedJson entries_json(const std::vector<LoadEntry>& entries) {
  OrderedJson out = OrderedJson::array();
  for (const auto& e : entries) {
    OrderedJson item;
    item["kind"] = e.kind;
    item["path"] = e.path;
    if (e.media) item["media"] = *e.media;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

std::optional<ContentIndex> parse_index(std::string_view text) {
  Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  ContentIndex index;

  auto version = root.find("version");
  if (version == root.end() || !version->is_string()) return std::nullopt;
  index.version = version->get<std::string>();

  auto files = root.find("files");
  if (files == root.end() || !files->is_object()) return std::nullopt;
  for (const auto& [key, digest] : files->items()) {
    if (!digest.is_string()) return std::nullopt;
    index.files.emplace(key, digest.get<std::string>());
  }

  auto load = root.find("load");
  if (load == root.end() || !load->is_object()) return std::nullopt;
  auto main_list = load->find("index");
  auto audience_list = load->find("audience");
  if (main_list == load->end() || audience_list == load->end()) return std::nullopt;
  auto main_entries = strict_entries_from(*main_list);
  auto audience_entries = strict_entries_from(*audience_list);
  if (!main_entries || !audience_entries) return std::nullopt;
  index.load.index = std::move(*main_entries);
  index.load.audience = std::move(*audience_entries);
  return index;
}

std::string index_line(const ContentIndex& index) {
  OrderedJson root;
  root["version"] = index.version;
  OrderedJson files = OrderedJson::object();
  for (const auto& [key, digest] : index.files) files[key] = digest;  // std::map: ascending keys
  root["files"] = std::move(files);
  OrderedJson load;
  load["index"] = entries_json(index.load.index);
  load["audience"] = entries_json(index.load.audience);
  root["load"] = std::move(load);
  // Replacing invalid UTF-8 keeps a bad byte from a service from failing the write.
  return root.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

bool is_lesson_key(std::string_view path) {
  constexpr std::string_view kRoot = "subjects/";
  if (path.substr(0, kRoot.size()) != kRoot) return false;
  for (std::string_view rest = path.substr(kRoot.size());;) {
    auto end = rest.find('/');
    auto part = rest.substr(0, end);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    rest.remove_prefix(end + 1);
  }
}

LoadLists load_lists_from(const Json& load) {
  LoadLists lists;
  if (!load.is_object()) return lists;
  if (auto it = load.find("index"); it != load.end()) lists.index = entries_from(*it);
  if (auto it = load.find("audience"); it != load.end()) lists.audience = entries_from(*it);
  return lists;
}

}  // namespace lumevo
