// The content store: the lesson files on this computer, each named by the
// SHA-256 of its bytes in one flat folder, and the index that lists them and
// the order the pages load them in. Content names mean a download never
// overwrites a file the saved index still names: a run that stops half-way
// leaves the old index serving the old bytes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "commands/lesson_source.h"
#include "content/content_index.h"

namespace lumevo {

class ContentStore : public LessonSource {
 public:
  // Resolves the data folder and reads content/index.json. A missing or
  // damaged index leaves the store empty; nothing is reported. Temporary
  // files that a crash left behind are removed.
  void open();
  // The same, in a given data folder.
  void open_in(const std::filesystem::path& data_folder);

  std::optional<std::string> read(std::string_view key) const override;
  // The stored file held open, for reading in parts (a range of a video).
  std::unique_ptr<LessonFile> open_file(std::string_view key) const override;
  std::string script(std::string_view list) const override;
  bool has_lessons() const;

  // What the lesson download needs.
  std::optional<std::filesystem::path> content_folder() const;
  std::shared_ptr<const ContentIndex> index() const;  // null when no index is held
  void replace_index(ContentIndex index);

  // 64 lower-case hexadecimal digits: the only text that becomes a file name,
  // so nothing a service or an index says can name a file outside the store.
  static bool is_digest(std::string_view text);
  // "<digest>.bin"; the digest must pass is_digest.
  static std::string file_name_for(std::string_view digest);
  // Nothing without a content folder or for a text that is not a digest.
  std::optional<std::filesystem::path> file_path_for(std::string_view digest) const;
  // The stored file of a digest can be opened for reading.
  bool has_file(std::string_view digest) const;

  // Deletes every file in the files folder that `index` does not name (old
  // versions, files of keys no longer listed, an older layout's files).
  // Called only once an index naming none of them is saved. Answers how many
  // went.
  std::size_t remove_unnamed_files(const ContentIndex& index) const;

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
