// The content store: the lesson files on this computer, named by the digest
// of their keys in one flat folder, and the index that lists them and the
// order the pages load them in.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "content/content_index.h"
#include "main/app_protocol.h"

namespace lumevo {

class ContentStore : public LessonSource {
 public:
  // Resolves the data folder and reads content/index.json. A missing or
  // damaged index leaves the store empty; nothing is reported.
  void open();
  // The same, in a given data folder.
  void open_in(const std::filesystem::path& data_folder);

  std::optional<std::string> read(std::string_view key) const override;
  std::string script(std::string_view list) const override;
  bool has_lessons() const;

  // What the lesson download needs.
  std::optional<std::filesystem::path> content_folder() const;
  std::shared_ptr<const ContentIndex> index() const;  // null when no index is held
  void replace_index(ContentIndex index);
  // The stored file of a key can be opened for reading.
  bool can_read(std::string_view key) const;

  // "<SHA-256 of the key>.bin": a key is only ever hashed, never used as a
  // path, so no key can name a file outside the store.
  static std::string file_name_for(std::string_view key);
  std::optional<std::filesystem::path> file_path_for(std::string_view key) const;

 private:
  mutable std::shared_mutex index_mutex_;
  std::shared_ptr<const ContentIndex> index_;  // replaced whole, so readers keep a consistent copy

  mutable std::shared_mutex folder_mutex_;
  std::optional<std::filesystem::path> folder_;
};

// The heading of both generated scripts, line feed included.
inline constexpr std::string_view kLessonScriptHeading =
    "// The lessons on this computer, loaded in order (made by the app's core).\n";

}  // namespace lumevo
