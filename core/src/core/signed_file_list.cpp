#include "core/signed_file_list.h"

namespace lumevo {

bool listable_path(std::string_view path) {
  return path.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<std::string> file_list_message(const std::vector<ListedFile>& files) {
  std::string out;
  for (const auto& f : files) {
    if (!listable_path(f.path) || f.sha256.find_first_of("\r\n ") != std::string::npos)
      return std::nullopt;
    out.append(f.sha256)
        .append(" ")
        .append(std::to_string(f.size))
        .append(" ")
        .append(f.path)
        .append("\n");
  }
  return out;
}

}  // namespace lumevo
