// The app protocol: every page, script, picture and lesson file reaches the
// web views through here, from the embedded front end and the content store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/lesson_source.h"
#include "common/config.h"
#include "main/assets.h"
#include "webview/webview.h"

namespace lumevo {

inline constexpr std::string_view kMissingLessonStub = "// This lesson is not downloaded yet.\n";

std::string content_security_policy();
std::string content_type_for(std::string_view path, std::string_view bytes);

class AppProtocol {
 public:
  // `version` is the running version the pages show; it is given to them as
  // the script app-version.js.
  AppProtocol(const AssetTable& assets, const LessonSource* lessons, std::string origin,
              std::string version = config::kVersion);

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
  std::string version_;
};

}  // namespace lumevo
