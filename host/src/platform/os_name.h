// The system's name sent with every service request, "<product> (<build>)".
// A platform interface: each platform reads it its own way.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumevo {

// Computed once, then the same text for the life of the process.
const std::string& os_name();

// From an os-release file and a kernel release: "<product> (<build>)", the
// product alone without a build, "linux" when the file cannot be read.
std::string os_name_from(const std::filesystem::path& os_release, std::string_view kernel_release);

}  // namespace lumevo
