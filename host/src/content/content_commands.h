// The lesson download's two commands on the command bridge.
#pragma once

#include <stop_token>

#include "content/content_store.h"
#include "commands/commands.h"

namespace lumevo {

// content_sync (on a worker) and content_progress (on the event loop), sharing
// one download so that only one sync runs at a time in the process. `stop`
// (the workers' stop token) ends a running sync when Lumevo shuts down.
void add_content_commands(CommandTable& table, ContentStore& store, std::stop_token stop = {});

}  // namespace lumevo
