// The built-in configuration: who the application is, its main window, and the
// settings that development and tests may override from the environment.
#pragma once

#include <string>
#include <vector>

#include "common/version.h"

namespace lumevo::config {

inline constexpr const char* kProductName = "Lumevo";
// The one version number lives in the top CMakeLists.txt (project VERSION);
// the build writes it into common/version.h.
inline constexpr const char* kVersion = LUMEVO_VERSION;
inline constexpr const char* kIdentifier = "com.orvanta.lumevo";
inline constexpr const char* kDescription =
    "Lumevo: lesson presentations and handouts for the DepEd TechPro Hospitality and Tourism "
    "electives";

struct WindowConfig {
  const char* label;
  const char* page;
  const char* title;
  int width;
  int height;
  int min_width;
  int min_height;
};

inline constexpr WindowConfig kMainWindow{"main", "launch.html", "Lumevo", 1440, 900, 1100, 680};
inline constexpr WindowConfig kSlidesWindow{"audience", "audience.html", "Lumevo: slides",
                                            1280, 760, 0, 0};

// The extra browser arguments every web view starts with, passed as given.
inline constexpr const char* kWebViewArguments =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    "--autoplay-policy=no-user-gesture-required";

// The origin every page of the application is served from. Requests to it are
// answered by the host and never leave the computer.
inline constexpr const char* kAppOrigin = "https://lumevo.localhost";

// The developer's service, primary first. LUMEVO_SERVICE_BASES (comma-separated)
// replaces the list for development and tests.
std::vector<std::string> service_bases();

// A setting from the environment, or the fallback when unset or empty.
std::string setting(const char* name, const std::string& fallback = {});

}  // namespace lumevo::config
