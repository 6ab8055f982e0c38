// The lesson download's two commands on the command bridge.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "content/content_store.h"
#include "commands/commands.h"

namespace lumevo {

// The desktop's folder dialog: the chosen folder, nothing when closed
// without a choice; the error says why no dialog could be shown.
using ChooseFolder = std::function<Result<std::optional<std::filesystem::path>>(
    const std::string& title, std::stop_token stop)>;

// content_sync (on a worker) and content_progress (on the event loop), sharing
// one download so that only one sync runs at a time in the process; and
// content_import {path} (a published lesson folder, on a worker, with the same
// busy flag) and content_choose_folder (the desktop's folder dialog: {path},
// null when closed). `stop` (the workers' stop token) ends a running sync
// when Lumevo shuts down.
void add_content_commands(CommandTable& table, ContentStore& store, std::stop_token stop = {},
                          ChooseFolder choose_folder = {});

}  // namespace lumevo
