#include "content/content_commands.h"

#include <memory>

#include "content/content_sync.h"
#include "core/log.h"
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

constexpr const char* kChooseTitle = "Choose the folder with the lessons";
constexpr std::string_view kNoFolderDialog =
    "This computer cannot show a folder window. Ask for help to add the lessons.";

void add_content_commands(CommandTable& table, ContentStore& store, std::stop_token stop,
                          ChooseFolder choose_folder) {
  auto shared = std::make_shared<ContentCommands>(store);
  table.add(Command{
      "content_sync", {}, RunOn::Worker, [shared, stop](const Json&) -> Result<OrderedJson> {
        // Kept alive for the whole run, even if the table goes first.
        auto keep = shared;
        return keep->download.sync(stop);
      }});
  table.add(Command{"content_import",
                    {{"path", ArgType::Text}},
                    RunOn::Worker,
                    [shared](const Json& args) -> Result<OrderedJson> {
                      auto keep = shared;
                      const std::string path = args["path"].get<std::string>();
                      if (path.empty()) return OrderedJson{{"ok", false}, {"error", kNotALessonFolder}};
                      return keep->download.import_folder(path);
                    }});
  table.add(Command{"content_choose_folder",
                    {},
                    RunOn::Worker,
                    [choose_folder, stop](const Json&) -> Result<OrderedJson> {
                      if (!choose_folder) return OrderedJson{{"path", nullptr}, {"error", kNoFolderDialog}};
                      auto chosen = choose_folder(kChooseTitle, stop);
                      if (!chosen) {
                        log::warn("content", "folder dialog: " + chosen.error().message);
                        return OrderedJson{{"path", nullptr}, {"error", kNoFolderDialog}};
                      }
                      if (!*chosen) return OrderedJson{{"path", nullptr}};
                      return OrderedJson{{"path", (*chosen)->string()}};
                    }});
  table.add(
      Command{"content_progress", {}, RunOn::Loop, [shared](const Json&) -> Result<OrderedJson> {
                return shared->download.progress_answer();
              }});
}

}  // namespace lumevo
