#include "content/content_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "core/log.h"
#include "core/signed_file_list.h"
#include "platform/atomic_file.h"
#include "platform/data_folder.h"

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

// Files written beside their target before the rename (atomic_file.cpp);
// after a crash nothing will ever rename them.
bool is_temporary(const std::filesystem::path& name) {
  return name.filename().string().find(".tmp-") != std::string::npos;
}

void remove_temporaries(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!is_temporary(entry.path())) continue;
    std::error_code ignored;
    if (std::filesystem::remove(entry.path(), ignored)) {
      log::info("content", "removed an unfinished file: " + entry.path().filename().string());
    }
  }
}

// A stored file held open: every part comes from the file that was opened,
// whatever a download does to the folder meanwhile, and matches its size.
class StoredFile : public LessonFile {
 public:
  StoredFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  StoredFile(const StoredFile&) = delete;
  StoredFile& operator=(const StoredFile&) = delete;
  ~StoredFile() override { ::close(fd_); }

  std::uint64_t size() const override { return size_; }

  std::optional<std::string> read(std::uint64_t offset, std::size_t length) const override {
    if (offset >= size_) return std::string();
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n =
          ::pread(fd_, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;  // an error, or a file cut short under us
      done += static_cast<std::size_t>(n);
    }
    return bytes;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

Error system_error(std::string_view stage, const std::filesystem::path& path, int code) {
  return make_error(std::string(stage) + " " + path.string() + ": " + std::strerror(code));
}

}  // namespace

Result<std::unique_ptr<FileBatch>> FileBatch::open(const std::filesystem::path& files_folder) {
  std::error_code ec;
  std::filesystem::create_directories(files_folder, ec);
  if (ec) return make_error("create " + files_folder.string() + ": " + ec.message());
  const int fd = ::open(files_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return system_error("open", files_folder, errno);
  return std::unique_ptr<FileBatch>(new FileBatch(files_folder, fd));
}

FileBatch::FileBatch(std::filesystem::path folder, int folder_fd)
    : folder_(std::move(folder)), folder_fd_(folder_fd) {}

FileBatch::~FileBatch() {
  files_.clear();  // each removes its temporary unless kept
  ::close(folder_fd_);
}

FileBatch::File& FileBatch::add(std::string digest, std::uint64_t size) {
  files_.push_back(std::make_unique<File>(*this, std::move(digest), size));
  return *files_.back();
}

Result<void> FileBatch::rename_all(std::span<File* const> files) {
  for (File* file : files) {
    if (file->kept_) continue;
    const std::string name = ContentStore::file_name_for(file->digest_);
    if (::renameat(folder_fd_, file->temporary_.c_str(), folder_fd_, name.c_str()) != 0)
      return system_error("replace", folder_ / name, errno);
    file->kept_ = true;
  }
  return {};
}

Result<void> FileBatch::keep_flushed(std::span<File* const> files) {
  if (files.empty()) return {};
  // One pass over the disk costs about what a single fsync does; a file
  // system that cannot do it gets one fsync per file instead.
  if (::syncfs(folder_fd_) != 0) {
    for (File* file : files) {
      const int fd = ::openat(folder_fd_, file->temporary_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return system_error("open", folder_ / file->temporary_, errno);
      const int flushed = ::fsync(fd) == 0 ? 0 : errno;
      ::close(fd);
      if (flushed != 0) return system_error("flush", folder_ / file->temporary_, flushed);
    }
  }
  if (auto renamed = rename_all(files); !renamed) return renamed;
  if (::fsync(folder_fd_) != 0) return system_error("flush", folder_, errno);
  return {};
}

void FileBatch::keep_unflushed(std::span<File* const> files) {
  if (auto renamed = rename_all(files); !renamed)
    log::warn("content", "stored file not kept: " + renamed.error().message);
}

FileBatch::File::File(FileBatch& batch, std::string digest, std::uint64_t size)
    : batch_(batch), digest_(std::move(digest)), size_(size) {
  // One name per digest, the same on every run, so a transfer cut half-way
  // is found and continued by the next one.
  temporary_ = ContentStore::file_name_for(digest_) + std::string(kPartialSuffix);
}

FileBatch::File::~File() {
  if (fd_ >= 0) ::close(fd_);
  if (kept_) return;
  // Bytes that came are kept for the next run to continue from; an empty
  // partial file says nothing.
  struct stat st {};
  if (discarded_ || (::fstatat(batch_.folder_fd_, temporary_.c_str(), &st, AT_SYMLINK_NOFOLLOW) ==
                         0 &&
                     st.st_size == 0))
    ::unlinkat(batch_.folder_fd_, temporary_.c_str(), 0);
}

void FileBatch::File::fail(std::string_view stage, int code) {
  if (!error_) error_ = system_error(stage, batch_.folder_ / temporary_, code);
}

bool FileBatch::File::open_if_needed() {
  if (error_) return false;
  if (fd_ >= 0) return true;
  fd_ = ::openat(batch_.folder_fd_, temporary_.c_str(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) {
    fail("create", errno);
    return false;
  }
  // What an earlier run left is continued only while it is shorter than the
  // file: the digest at the end says whether the whole is right.
  struct stat st {};
  std::uint64_t held = 0;
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) held = static_cast<std::uint64_t>(st.st_size);
  if (held > 0 && held < size_) {
    std::vector<char> buffer(1 << 16);
    std::uint64_t read = 0;
    while (read < held) {
      const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(read));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      hash_.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      read += static_cast<std::uint64_t>(n);
    }
    if (read == held && ::lseek(fd_, 0, SEEK_END) == static_cast<off_t>(held)) {
      held_ = held;
      return true;
    }
    hash_.reset();
  }
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    fail("write", errno);
    return false;
  }
  held_ = 0;
  return true;
}

std::uint64_t FileBatch::File::resume_from() {
  return open_if_needed() ? held_ : 0;
}

void FileBatch::File::discard() {
  discarded_ = true;
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool FileBatch::File::restart() {
  if (!open_if_needed()) return false;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    fail("write", errno);
    return false;
  }
  hash_.reset();
  held_ = 0;
  return true;
}

bool FileBatch::File::write(std::string_view bytes) {
  if (!open_if_needed()) return false;
  hash_.update(bytes);
  held_ += bytes.size();
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write", errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Result<std::string> FileBatch::File::finish() {
  open_if_needed();  // an empty file is still a file
  if (error_) return *error_;
  const int closing = std::exchange(fd_, -1);
  if (::close(closing) != 0) {
    fail("close", errno);
    return *error_;
  }
  return hash_.hex();
}

void ContentStore::open() { open_in(resolve_data_folder()); }

void ContentStore::open_in(const std::filesystem::path& data_folder) {
  auto folder = data_folder / "content";
  {
    std::unique_lock lock(folder_mutex_);
    folder_ = folder;
  }
  remove_temporaries(folder);
  remove_temporaries(folder / "files");
  std::shared_ptr<const ContentIndex> loaded;
  if (auto text = read_whole(folder / "index.json")) {
    if (auto parsed = parse_index(*text))
      loaded = std::make_shared<const ContentIndex>(std::move(*parsed));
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

bool ContentStore::is_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string ContentStore::file_name_for(std::string_view digest) {
  return std::string(digest) + ".bin";
}

std::optional<std::filesystem::path> ContentStore::file_path_for(std::string_view digest) const {
  if (!is_digest(digest)) return std::nullopt;
  auto folder = content_folder();
  if (!folder) return std::nullopt;
  return *folder / "files" / file_name_for(digest);
}

std::optional<std::string> ContentStore::read(std::string_view key) const {
  std::string digest;
  {
    std::shared_lock lock(index_mutex_);
    if (!index_) return std::nullopt;
    auto it = index_->files.find(key);
    if (it == index_->files.end()) return std::nullopt;
    digest = it->second;
  }
  auto path = file_path_for(digest);
  if (!path) return std::nullopt;
  return read_whole(*path);
}

std::unique_ptr<LessonFile> ContentStore::open_file(std::string_view key) const {
  std::string digest;
  {
    std::shared_lock lock(index_mutex_);
    if (!index_) return nullptr;
    auto it = index_->files.find(key);
    if (it == index_->files.end()) return nullptr;
    digest = it->second;
  }
  auto path = file_path_for(digest);
  if (!path) return nullptr;
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<StoredFile>(fd, static_cast<std::uint64_t>(st.st_size));
}

bool ContentStore::has_file(std::string_view digest) const {
  auto path = file_path_for(digest);
  // access() rather than an open: a sync with nothing to do asks this of
  // every stored file.
  return path && ::access(path->c_str(), R_OK) == 0;
}

std::size_t ContentStore::remove_unnamed_files(const ContentIndex& index) const {
  auto folder = content_folder();
  if (!folder) return 0;
  std::unordered_set<std::string> named;
  for (const auto& [key, digest] : index.files) named.insert(file_name_for(digest));
  std::size_t removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(*folder / "files", ec)) {
    if (named.count(entry.path().filename().string()) != 0) continue;
    std::error_code ignored;
    if (std::filesystem::remove(entry.path(), ignored)) ++removed;
  }
  return removed;
}

std::optional<std::string> ContentStore::newest_list_date() const {
  auto folder = content_folder();
  if (!folder) return std::nullopt;
  auto text = read_whole(*folder / "newest-list.json");
  if (!text) return std::nullopt;
  const Json saved = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!saved.is_object() || !saved.contains("date") || !saved["date"].is_string() ||
      !is_list_date(saved["date"].get_ref<const std::string&>()))
    return std::nullopt;
  return saved["date"].get<std::string>();
}

Result<void> ContentStore::remember_list_date(std::string_view date,
                                              std::string_view version) const {
  auto folder = content_folder();
  if (!folder) return make_error("no content folder");
  if (auto newest = newest_list_date(); newest && *newest >= date) return {};
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  if (ec) return make_error("create " + folder->string() + ": " + ec.message());
  const OrderedJson saved{{"date", std::string(date)}, {"version", std::string(version)}};
  return write_file_atomically(*folder / "newest-list.json", saved.dump());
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
    if (!safe_for_script(entry.path) || !is_lesson_key(entry.path) ||
        index.files.find(entry.path) == index.files.end()) {
      continue;
    }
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
