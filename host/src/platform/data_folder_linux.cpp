#include <cstdlib>
#include <string_view>

#include "common/config.h"
#include "platform/data_folder.h"

namespace lumevo {
namespace {

// The folder name must not be taken from text that is not Unicode: it would
// come back garbled in every message that names it.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

std::filesystem::path resolve_data_folder() {
  if (const char* dir = std::getenv("LUMEVO_DATA_DIR");
      dir != nullptr && *dir != '\0' && valid_utf8(dir)) {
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
