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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/lesson_source.h"
#include "core/result.h"
#include "core/sha256.h"
#include "content/content_index.h"
#include "content/service_call.h"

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
  // The stored file of a digest can be read.
  bool has_file(std::string_view digest) const;

  // The date of the newest lesson list this computer took (content/
  // newest-list.json), kept apart from the index so that a damaged index
  // does not let an older list back in. Nothing before the first dated list.
  std::optional<std::string> newest_list_date() const;
  // Remembers `date` unless a newer one is remembered already.
  Result<void> remember_list_date(std::string_view date, std::string_view version) const;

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

// A file on its way in: "<digest>.bin.part" beside its final name.
inline constexpr std::string_view kPartialSuffix = ".part";

// The files one download stores. Each is written under its partial name
// beside its final one as it arrives, and hashed on the way; the batch then
// gives the files their names together, after one flush of the whole disk
// rather than one per file. A partial file the batch did not keep stays for
// the next run to continue (HTTP Range) unless it was discarded; the digest
// at the end checks the whole, the part kept included.
class FileBatch {
 public:
  class File : public FileSink {
   public:
    // `size` is the listed length: a partial file as long or longer is
    // started again rather than continued.
    File(FileBatch& batch, std::string digest, std::uint64_t size);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() override;

    bool restart() override;
    bool write(std::string_view bytes) override;
    std::uint64_t resume_from() override;
    // Its bytes are wrong (a digest that differs, a range the server would
    // not give): removed when the batch goes, so the next run starts afresh.
    void discard();
    // Closes the file and answers the SHA-256 of what was written, or the
    // system's text of the first failure.
    Result<std::string> finish();

    const std::string& digest() const { return digest_; }

   private:
    friend class FileBatch;
    bool open_if_needed();
    void fail(std::string_view stage, int code);

    FileBatch& batch_;
    std::string digest_;     // the digest the list gave: the final name
    std::string temporary_;  // the name while it arrives
    std::uint64_t size_ = 0;
    std::uint64_t held_ = 0;  // bytes in the partial file now
    bool discarded_ = false;
    int fd_ = -1;
    Sha256 hash_;  // of the bytes written so far
    std::optional<Error> error_;
    bool kept_ = false;
  };

  // Creates the files folder when missing; the error carries the system's text.
  static Result<std::unique_ptr<FileBatch>> open(const std::filesystem::path& files_folder);
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;
  ~FileBatch();

  // A file of the batch; it stays the batch's until the batch goes.
  File& add(std::string digest, std::uint64_t size);

  // Flushes every file to the disk, gives each its final name, and flushes
  // the folder, so an index written after may name them.
  Result<void> keep_flushed(std::span<File* const> files);
  // Gives the files their final names without waiting for the disk: only for
  // files that no saved index names, which a later run hashes before it
  // trusts them.
  void keep_unflushed(std::span<File* const> files);

 private:
  FileBatch(std::filesystem::path folder, int folder_fd);
  Result<void> rename_all(std::span<File* const> files);

  std::filesystem::path folder_;
  int folder_fd_;
  std::vector<std::unique_ptr<File>> files_;
};

// The heading of both generated scripts, line feed included.
inline constexpr std::string_view kLessonScriptHeading =
    "// The lessons on this computer, loaded in order (made by the app's core).\n";

}  // namespace lumevo
