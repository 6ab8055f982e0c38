// The host from start to end: configuration, commands, app protocol, the main
// window, the start-up hook, the event loop and the rule that ends it.
#pragma once

#include "main/commands.h"
#include "main/options.h"

namespace lumevo {

// Registers the commands of the table that are not built yet, so that a page
// calling one hears a plain sentence instead of "no such command".
void add_missing_commands(CommandTable& table);

// Runs Lumevo to the end; answers the process's exit code. Failures are
// printed for the teacher on standard error.
int run_lumevo(const StartOptions& options);

}  // namespace lumevo
