// The one table of host commands: what the pages may call, with each command's
// arguments, the windows it answers and the thread it runs on. The running
// app, its tests and the argument fuzz target all build it here, so none of
// them can drift from what a page really calls.
#pragma once

#include <memory>
#include <stop_token>

#include "commands/commands.h"
#include "update/update_commands.h"

namespace lumevo {

class ContentStore;
namespace webview {
class Host;
}
namespace capture {
class CaptureStore;
}
namespace update {
class Updater;
}
namespace records {
class RecordStore;
}

// What the commands act on. Registering calls none of it: a table built for a
// test or a fuzz target needs the parts to exist, not a running browser.
struct CommandParts {
  ContentStore& store;
  webview::Host& host;
  std::shared_ptr<capture::CaptureStore> captures;
  std::shared_ptr<update::Updater> updater;
  update::InstallSteps install_steps;
  // Asked to stop when Lumevo ends; every long command honours it.
  std::stop_token stop;
  std::shared_ptr<records::RecordStore> records;
};

void register_commands(CommandTable& table, CommandParts parts);

}  // namespace lumevo
