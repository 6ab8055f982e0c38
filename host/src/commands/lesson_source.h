// Where the app protocol finds lesson files and the two lesson scripts. The
// content store implements it; the app protocol reads through it, so neither
// knows the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumevo {

// A file held open to be read in parts: a range of a large lesson file is
// read on its own, and every part comes from the one file that was opened.
class LessonFile {
 public:
  virtual ~LessonFile() = default;
  virtual std::uint64_t size() const = 0;
  // `length` bytes from `offset`, fewer only past the end; nothing when the
  // file cannot be read.
  virtual std::optional<std::string> read(std::uint64_t offset, std::size_t length) const = 0;
};

// Where lesson files and the two generated scripts come from. Before the store
// is opened, nothing is there.
class LessonSource {
 public:
  virtual ~LessonSource() = default;
  virtual std::optional<std::string> read(std::string_view key) const = 0;  // key without "/"
  virtual std::string script(std::string_view list) const = 0;              // "index" or "audience"
  // The file of a key opened for reading in parts, or null when there is none.
  // By default the whole file is read and held in memory.
  virtual std::unique_ptr<LessonFile> open_file(std::string_view key) const;
};

// Bytes already in memory, as a file.
std::unique_ptr<LessonFile> file_in_memory(std::string bytes);

}  // namespace lumevo
