#include "main/startup.h"

#include <cstdio>

#include "capture/capture_commands.h"
#include "common/config.h"
#include "core/log.h"
#include "common/thread_pool.h"
#include "content/content_store.h"
#include "main/app_protocol.h"
#include "main/command_table.h"
#include "webview/chromium_launcher.h"
#include "platform/data_folder.h"
#include "platform/signals.h"
#include "platform/single_instance.h"
#include "records/record_store.h"
#include "update/bundle_switch.h"
#include "update/update_commands.h"
#include "webview/webview.h"
#include "webview/window_options.h"

namespace lumevo {
namespace {

constexpr const char* kFatal = "error while running Lumevo";
constexpr unsigned kWorkers = 4;

// Printed at once, in order with the log; shown to the teacher by the caller
// once everything has stopped.
RunEnd fatal(const Error& cause) {
  std::string text = std::string(kFatal) + ": " + cause.message;
  std::fprintf(stderr, "%s\n", text.c_str());
  return {1, std::move(text)};
}

}  // namespace

RunEnd run_lumevo(const StartOptions& start) {
  // Before any thread starts, so that only the watcher takes a stop request.
  prepare_process_signals();

  auto browser = find_browser();
  if (!browser) {
    std::fprintf(stderr, "%s\n", browser.error().message.c_str());
    return {1, browser.error().message};
  }

  // The host goes first so that it is destroyed last: workers finishing a
  // command still find it (and learn that its windows are gone).
  std::unique_ptr<webview::Host> host = webview::make_host(make_chromium_launcher(*browser));
  // One Lumevo per data folder: a later start (the icon clicked again) brings
  // this one's window up and ends, so her records and profile are never shared.
  webview::Host* front = host.get();
  auto instance = claim_instance(resolve_data_folder(), start.command_line,
                                 [front](const std::vector<std::string>&) {
                                   log::info("main", "Lumevo was started again; showing its window");
                                   if (auto shown = front->focus(config::kMainWindow.label); !shown)
                                     log::warn("main", "show the window: " + shown.error().message);
                                 });
  if (!instance) return fatal(instance.error());
  if (!*instance) {
    log::info("main", "Lumevo is already running; its window was brought to the front");
    return {0, {}};
  }
  ContentStore store;
  CommandTable table;
  // Before the commands, which watch its stop token; after the table and the
  // store, so its threads are gone before what they use.
  ThreadPool workers(kWorkers);
  auto captures = std::make_shared<capture::CaptureStore>();
  auto record_store = std::make_shared<records::RecordStore>();
  // The updater is set up from this executable's place: a per-user bundle is
  // updated in place, a .deb is left to the system's software tool.
  auto updater = std::make_shared<update::Updater>(update::builtin_settings("/proc/self/exe"));
  webview::Host* page_host = host.get();
  update::InstallSteps install_steps;
  install_steps.hand_over = update::watcher_hand_over(updater->settings().installation);
  install_steps.quit = [page_host] { page_host->quit(0); };
  install_steps.stop = workers.stop_token();
  register_commands(table, {store, *host, captures, updater, std::move(install_steps),
                            workers.stop_token(), record_store});

  AppProtocol protocol(embedded_assets(), &store, config::kAppOrigin,
                       updater->settings().current_version);
  host->set_request_handler([&protocol](const webview::Request& r) { return protocol.handle(r); });

  CommandBridge bridge(table,
                       [&workers](std::function<void()> task) { workers.submit(std::move(task)); });
  host->set_invoke_handler([&bridge](const std::string& window, const std::string& command,
                                     const Json& args, webview::InvokeReply reply) {
    bridge.dispatch(window, command, args, std::move(reply));
  });

  webview::Host* h = host.get();
  // Closing begins here: running commands are told to stop at once, so an
  // update still downloading is neither installed nor handed over while the
  // browser closes.
  auto close_lumevo = [h, &workers] {
    workers.request_stop();
    h->quit(0);
  };
  host->set_window_closed_handler([close_lumevo](const std::string& label) {
    // The slides window keeps nothing alive, and it goes with the browser when
    // the loop ends: closing it here would hold the loop up while its page is busy.
    if (label == config::kMainWindow.label) close_lumevo();
  });

  webview::Options options;
  options.profile_dir = resolve_data_folder() / "browser";
  options.headless = start.headless;
  options.screens = start.screens;
  options.remote_debugging_port = start.remote_debugging_port;
  options.app_origin = config::kAppOrigin;
  options.pictures_dir = start.pictures_dir;
  if (!options.pictures_dir.empty() && start.headless != webview::Headless::Yes)
    log::warn("main", "pictures of the windows are saved only when Lumevo runs headless");

  // SIGINT and SIGTERM end Lumevo as closing its window does.
  StopRequestWatcher stop_requests([close_lumevo] {
    log::info("main", "asked to stop; closing Lumevo");
    close_lumevo();
  });

  // The teacher's records, before any page can ask for them; a damaged store
  // is moved aside here and the first read says so.
  if (auto opened = record_store->open(resolve_data_folder()); !opened)
    log::warn("records", "open the store: " + opened.error().message);
  workers.submit([record_store] {
    if (auto copied = record_store->back_up_if_due(); !copied)
      log::warn("records", "daily copy: " + copied.error().message);
  });

  if (auto started = host->start(options, webview::window_options(config::kMainWindow)); !started) {
    return fatal(started.error());
  }

  // The start-up hook: nothing is downloaded here, and nothing here can stop
  // the start.
  store.open();
  // What an update stopped half way left, and versions refused or put back.
  update::tidy_at_start(updater->settings().installation);
  captures->set_folder(resolve_data_folder() / "captures");
  if (auto tidied = captures->tidy(capture::Clock::now()); !tidied)
    log::warn("capture", "tidy at start: " + tidied.error().message);

  auto outcome = host->run();
  // Running commands are told to stop and the queued ones dropped, so a
  // lesson download never keeps a closed Lumevo alive; nothing that writes
  // to the store leaves a half-written file.
  workers.shut_down();
  if (!outcome) {
    return fatal(outcome.error());
  }
  return {*outcome, {}};
}

}  // namespace lumevo
