// One Lumevo per data folder. Two would share the browser's profile (the
// browser hands a second window to the first and the host loses it) and the
// teacher's store. A second start hands its command line to the first, which
// comes to the front, and ends. A platform interface: Linux holds a lock file
// and listens on a Unix-domain socket in the data folder; Windows would use a
// named mutex and a named pipe.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace lumevo {

// Held for as long as it lives; destroyed, the next Lumevo may start.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
};

// A later start's command line, on a thread of the lock's own.
using LaterStartHandler = std::function<void(std::vector<std::string> args)>;

// The lock of `data_folder` when no running Lumevo holds it (one that
// crashed holds nothing); otherwise `args` are handed to the one that does
// and the answer is null. Fails when the holder does not take them within
// `limit`.
Result<std::unique_ptr<InstanceLock>> claim_instance(
    const std::filesystem::path& data_folder, const std::vector<std::string>& args,
    LaterStartHandler on_later_start,
    std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace lumevo
