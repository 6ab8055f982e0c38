// The per-user data folder that holds the content store, the captures and the
// browser's profile. A platform interface: Windows uses the roaming
// application-data folder, Linux the XDG data home.
#pragma once

#include <filesystem>

namespace lumevo {

// LUMEVO_DATA_DIR when set and valid Unicode; else the platform's per-user
// application-data folder named by the application identifier; else ".".
std::filesystem::path resolve_data_folder();

}  // namespace lumevo
