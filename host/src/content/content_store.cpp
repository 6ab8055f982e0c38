#include "content/content_store.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "common/data_folder.h"
#include "content/sha256.h"

namespace lumevo {
namespace {

// Text that goes into the generated scripts unescaped: anything that would
// need escaping is left out instead.
bool safe_for_script(std::string_view text) {
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

void ContentStore::open() { open_in(resolve_data_folder()); }

void ContentStore::open_in(const std::filesystem::path& data_folder) {
  auto folder = data_folder / "content";
  {
    std::unique_lock lock(folder_mutex_);
    folder_ = folder;
  }
  std::shared_ptr<const ContentIndex> loaded;
  if (auto text = read_whole(folder / "index.json")) {
    if (auto parsed = parse_index(*text)) loaded = std::make_shared<const ContentIndex>(std::move(*parsed));
  }
  std::unique_lock lock(index_mutex_);
  index_ = std::move(loaded);
}

std::shared_ptr<const ContentIndex> ContentStore::index() const {
  std::shared_lock lock(index_mutex_);
  return index_;
}

void ContentStore::replace_index(ContentIndex index) {
  auto next = std::make_shared<const ContentIndex>(std::move(index));
  std::unique_lock lock(index_mutex_);
  index_ = std::move(next);
}

std::optional<std::filesystem::path> ContentStore::content_folder() const {
  std::shared_lock lock(folder_mutex_);
  return folder_;
}

std::string ContentStore::file_name_for(std::string_view key) { return sha256_hex(key) + ".bin"; }

std::optional<std::filesystem::path> ContentStore::file_path_for(std::string_view key) const {
  auto folder = content_folder();
  if (!folder) return std::nullopt;
  return *folder / "files" / file_name_for(key);
}

std::optional<std::string> ContentStore::read(std::string_view key) const {
  {
    std::shared_lock lock(index_mutex_);
    if (!index_ || index_->files.find(key) == index_->files.end()) return std::nullopt;
  }
  auto path = file_path_for(key);
  if (!path) return std::nullopt;
  return read_whole(*path);
}

bool ContentStore::can_read(std::string_view key) const {
  auto path = file_path_for(key);
  if (!path) return false;
  std::ifstream in(*path, std::ios::binary);
  return static_cast<bool>(in);
}

bool ContentStore::has_lessons() const {
  std::shared_lock lock(index_mutex_);
  return index_ && !index_->files.empty();
}

std::string ContentStore::script(std::string_view list) const {
  auto held = index();
  static const ContentIndex kEmpty;
  const ContentIndex& index = held ? *held : kEmpty;
  const auto& entries = list == "audience" ? index.load.audience : index.load.index;

  std::string out(kLessonScriptHeading);
  for (const auto& entry : entries) {
    if (!safe_for_script(entry.path) || index.files.find(entry.path) == index.files.end()) continue;
    if (entry.kind == "style") {
      out += "document.write('<link rel=\"stylesheet\" href=\"";
      out += entry.path;
      out += '"';
      if (entry.media && !entry.media->empty() && safe_for_script(*entry.media)) {
        out += " media=\"";
        out += *entry.media;
        out += '"';
      }
      out += ">');\n";
    } else {
      out += "document.write('<script src=\"";
      out += entry.path;
      out += "\"><\\/script>');\n";
    }
  }
  return out;
}

}  // namespace lumevo
