#include "commands/lesson_source.h"

#include <utility>

namespace lumevo {
namespace {

class MemoryFile : public LessonFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::string> read(std::uint64_t offset, std::size_t length) const override {
    if (offset >= bytes_.size()) return std::string();
    return bytes_.substr(static_cast<std::size_t>(offset), length);
  }

 private:
  std::string bytes_;
};

}  // namespace

std::unique_ptr<LessonFile> file_in_memory(std::string bytes) {
  return std::make_unique<MemoryFile>(std::move(bytes));
}

std::unique_ptr<LessonFile> LessonSource::open_file(std::string_view key) const {
  std::optional<std::string> bytes = read(key);
  return bytes ? file_in_memory(std::move(*bytes)) : nullptr;
}

}  // namespace lumevo
