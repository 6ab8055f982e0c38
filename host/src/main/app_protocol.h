// The app protocol: every page, script, picture and lesson file reaches the
// web views through here, from the embedded front end and the content store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "main/assets.h"
#include "webview/webview.h"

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

// Where lesson files and the two generated scripts come from. The content
// store implements it; before it is opened, nothing is there.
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

inline constexpr std::string_view kMissingLessonStub = "// This lesson is not downloaded yet.\n";

std::string content_security_policy();
std::string content_type_for(std::string_view path, std::string_view bytes);

class AppProtocol {
 public:
  AppProtocol(const AssetTable& assets, const LessonSource* lessons, std::string origin);

  // get(key) of the asset provider: generated scripts, embedded assets, lesson files.
  std::optional<std::string> get(std::string_view key) const;

  // A whole request: resolution with its fallbacks, policy, type, headers.
  webview::Response handle(const webview::Request& request) const;

 private:
  // get(key), with a lesson file left open so that a range reads only itself.
  std::unique_ptr<LessonFile> find(std::string_view key) const;

  const AssetTable& assets_;
  const LessonSource* lessons_;
  std::string origin_;
};

}  // namespace lumevo
