#include <cstdlib>
#include <string_view>

#include "common/config.h"
#include "core/utf8.h"
#include "platform/data_folder.h"

namespace lumevo {

std::filesystem::path resolve_data_folder() {
  if (const char* dir = std::getenv("LUMEVO_DATA_DIR");
      dir != nullptr && *dir != '\0' && utf8::valid(dir)) {
    return dir;
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / config::kIdentifier;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    return std::filesystem::path(home) / ".local" / "share" / config::kIdentifier;
  }
  return ".";
}

}  // namespace lumevo
