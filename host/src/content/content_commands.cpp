#include "content/content_commands.h"

#include <memory>

#include "content/content_sync.h"
#include "content/service_call.h"

namespace lumevo {
namespace {

// The client and the download live as long as the commands that use them.
struct ContentCommands {
  explicit ContentCommands(ContentStore& store) : download(store, service) {}
  ServiceClient service;
  LessonDownload download;
};

}  // namespace

void add_content_commands(CommandTable& table, ContentStore& store, std::stop_token stop) {
  auto shared = std::make_shared<ContentCommands>(store);
  table.add(Command{
      "content_sync", {}, RunOn::Worker, [shared, stop](const Json&) -> Result<OrderedJson> {
        // Kept alive for the whole run, even if the table goes first.
        auto keep = shared;
        return keep->download.sync(stop);
      }});
  table.add(
      Command{"content_progress", {}, RunOn::Loop, [shared](const Json&) -> Result<OrderedJson> {
                return shared->download.progress_answer();
              }});
}

}  // namespace lumevo
