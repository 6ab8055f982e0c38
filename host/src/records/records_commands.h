// The store's commands on the command bridge: records_read, records_write,
// records_delete, and the teacher's backup (records_backup,
// records_restore_check, records_restore).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "commands/commands.h"
#include "records/record_store.h"

namespace lumevo::records {

inline constexpr std::string_view kBadPath = "Choose where the backup file goes.";
// Only a backup of ours is ever replaced, so a page cannot turn this
// command against any other file of the teacher's.
inline constexpr std::string_view kNotReplaced =
    "A file that is not a Lumevo backup is already there. Choose another name.";

struct RecordServices {
  std::shared_ptr<RecordStore> store;
  // The captures folder, once the data folder is known.
  std::function<std::filesystem::path()> captures;
};

void add_records_commands(CommandTable& table, RecordServices services);

}  // namespace lumevo::records
