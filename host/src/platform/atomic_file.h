// Files replaced whole: a crash, a full disk or a pulled plug leaves either the
// old file or the new one, never a torn one that a later run would trust.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace lumevo {

// Writes beside the target, flushes to the disk, renames over the target. On
// any failure the temporary file is removed and the error names the stage,
// the path and the system's text.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace lumevo
