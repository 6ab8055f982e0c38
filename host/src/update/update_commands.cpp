/*
 * Puts four update commands into the command table, all working on one shared Updater. Looking,
 * trying out and installing run on workers and each begin with a fresh check of the feed, so none
 * depends on what an earlier command found. Installing then goes through download, putting in
 * place, hand-over and quit in that order, and looks at the stop token in between so that a
 * closing Lumevo keeps its running version. The progress command runs on the loop and only reads
 * the counts that a fetch on a worker moves.
 */
#include "update/update_commands.h"

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "core/log.h"
#include "update/bundle_switch.h"

namespace lumevo::update {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kArea = "update";
// Installing answers only when Lumevo did not end; this long is given to it.
constexpr std::chrono::seconds kEndWait{30};

// Takes the folder with the file, since fetch_verified makes a new folder for each download; a
// path from elsewhere would lose everything beside it. A failed removal is ignored.
void remove_download(const fs::path& file) {
  std::error_code ec;
  fs::remove_all(file.parent_path(), ec);
}

OrderedJson failed(std::string_view error) { return OrderedJson{{"ok", false}, {"error", error}}; }

// `offline` is left out rather than sent as false; verifying never sends it, installing does when
// the feed was the trouble.
OrderedJson failed(const CheckFailure& failure, bool say_offline) {
  OrderedJson answer = failed(failure.error);
  if (failure.offline && say_offline) answer["offline"] = true;
  return answer;
}

std::string not_by_lumevo(const Installation& installation, const std::string& version) {
  if (installation.kind == InstallKind::Deb)
    return "Lumevo " + version +
           " is ready: this computer's software tool installs it with the system's other "
           "updates.";
  return "This copy of Lumevo was not installed from a Lumevo release, so it cannot update "
         "itself.";
}

}  // namespace

// The default of `install`, so steps that fill in only the other fields put a real bundle in
// place.
Result<void> InstallSteps::install_bundle_step(const Installation& running,
                                               const fs::path& archive,
                                               const std::string& version) {
  return install_bundle(running, archive, version);
}

// The kernel ends each argument with a zero byte, so splitting there keeps spaces and empty
// arguments whole: `lumevo`, `--a`, `b c` gives `--a` and `b c`. The list is empty when the file
// cannot be read.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::function<Result<void>(const ReleaseRef&, const std::string&)> watcher_hand_over(
    const Installation& installation) {
  // The installation is captured by copy, so the function may outlive the caller's object; the
  // arguments are read only when it is called.
  return [installation](const ReleaseRef& fresh, const std::string& old_version) {
    WatchPlan plan;
    plan.root = installation.root;
    plan.new_version = fresh.version;
    plan.old_version = old_version;
    plan.release_id = fresh.id;
    plan.args = own_arguments();
    // The old version's own executable watches: it is the one known to start.
    return start_watcher(installation.version_dir / "bin" / "lumevo", plan);
  };
}

void add_update_commands(CommandTable& table, std::shared_ptr<Updater> updater,
                         InstallSteps steps) {
  // The handlers outlive this call, so the steps they use are shared between them rather than
  // captured by reference.
  auto shared_steps = std::make_shared<InstallSteps>(std::move(steps));

  table.add({"app_update_check", {}, RunOn::Worker,
             [updater, shared_steps](const Json&) -> Result<OrderedJson> {
               // The launch page asks at once as it comes up: a freshly
               // installed version has proved it starts.
               mark_started();
               auto checked = updater->check(shared_steps->stop);
               if (auto* failure = std::get_if<CheckFailure>(&checked)) {
                 OrderedJson answer{{"available", false}};
                 if (failure->offline) answer["offline"] = true;
                 answer["error"] = failure->error;
                 return answer;
               }
               const auto& update = std::get<Checked>(checked).update;
               if (!update) return OrderedJson{{"available", false}};
               return OrderedJson{{"available", true},
                                  {"version", update->version},
                                  {"current", updater->settings().current_version},
                                  {"notes", update->notes}};
             }});

  table.add({"app_update_verify", {}, RunOn::Worker,
             [updater, shared_steps](const Json&) -> Result<OrderedJson> {
               auto checked = updater->check(shared_steps->stop);
               if (auto* failure = std::get_if<CheckFailure>(&checked))
                 return failed(*failure, false);
               // Both names refer into `checked`, which must stay whole until the fetch is done
               // with them.
               const auto& [key, update] = std::get<Checked>(checked);
               if (!update) return failed(kNoNewer);
               auto file = updater->fetch_verified(key, *update, shared_steps->stop);
               if (!file) return failed(file.error().message);
               std::error_code ec;
               // The size has to be read before the folder goes; the file is not kept, as this
               // command only proves that the release can be fetched and verified.
               const auto bytes = fs::file_size(*file, ec);
               remove_download(*file);
               return OrderedJson{{"ok", true}, {"version", update->version}, {"bytes", bytes}};
             }});

  table.add({"app_update_install",
             {},
             RunOn::Worker,
             [updater, shared_steps](const Json&) -> Result<OrderedJson> {
               const InstallSteps& step = *shared_steps;
               auto checked = updater->check(step.stop);
               if (auto* failure = std::get_if<CheckFailure>(&checked))
                 return failed(*failure, true);
               const auto& [key, update] = std::get<Checked>(checked);
               if (!update) return failed(kUpToDate);
               const UpdaterSettings& settings = updater->settings();
               // Only a per-user bundle is Lumevo's own to replace; nothing is
               // downloaded for the others.
               if (settings.installation.kind != InstallKind::Bundle)
                 return failed(not_by_lumevo(settings.installation, update->version));
               // Once Lumevo is closing nothing is put in place or handed
               // over: a new version opening by itself after the teacher
               // closed Lumevo would be a surprise, and nobody would watch it.
               auto file = updater->fetch_verified(key, *update, step.stop);
               if (!file) return failed(file.error().message);
               // A stop that comes after the last byte can leave fetch_verified successful, so the
               // folder is still here to remove.
               if (step.stop.stop_requested()) {
                 remove_download(*file);
                 return failed(kStoppedForClosing);
               }
               auto installed = step.install(settings.installation, *file, update->version);
               // Removed before the result is looked at, so the archive goes after a failed
               // installation too.
               remove_download(*file);
               if (!installed) return failed(installed.error().message);
               const fs::path root = settings.installation.root;
               if (step.stop.stop_requested()) {
                 // install.sh is not cut off half way; what it switched goes back.
                 if (auto back = switch_link(root, "current", settings.current_version); !back)
                   log::error(kArea, back.error().message);
                 log::info(kArea, "Lumevo " + update->version +
                                      " was installed as Lumevo closed; the running version stays");
                 return failed(kStoppedForClosing);
               }
               // The watcher has to be started before quit, while this process can still undo the
               // switch if that fails.
               if (auto handed = step.hand_over(reference(*update), settings.current_version);
                   !handed) {
                 // Nobody would watch the new version start: the running one stays.
                 if (auto back = switch_link(root, "current", settings.current_version); !back)
                   log::error(kArea, back.error().message);
                 log::warn(kArea, handed.error().message);
                 return failed("The update could not be started: " + handed.error().message);
               }
               log::info(kArea, "Lumevo " + update->version + " is installed; closing to open it");
               step.quit();
               // No answer is meant to reach the page: the command waits for Lumevo
               // to end, and answers only if it somehow goes on running.
               std::mutex mutex;
               std::condition_variable_any ended;
               std::unique_lock lock(mutex);
               // The condition is always false, so a wake-up alone cannot end the wait: it lasts
               // until a stop is asked for or 30 seconds are over.
               ended.wait_for(lock, step.stop, kEndWait, [] { return false; });
               return failed(
                   "Lumevo could not close to open the new version. Close it and open it again.");
             }});

  table.add({"app_update_progress", {}, RunOn::Loop, [updater](const Json&) -> Result<OrderedJson> {
               const auto now = updater->progress().get();
               // A fetch sets both counts to 0 as it starts, so a reader must expect a total of 0.
               return OrderedJson{{"done", now.done}, {"total", now.total}};
             }});
}

}  // namespace lumevo::update
