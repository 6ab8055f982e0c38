#include "main/command_table.h"

#include <utility>

#include "capture/capture_commands.h"
#include "chat/chat_commands.h"
#include "common/config.h"
#include "content/content_commands.h"
#include "content/content_store.h"
#include "content/service_call.h"
#include "main/audience.h"
#include "platform/data_folder.h"
#include "print/cups_printers.h"
#include "print/print_commands.h"
#include "print/save_dialog.h"
#include "records/records_commands.h"
#include "sheets/sheet_commands.h"
#include "update/updater.h"
#include "webview/webview.h"

namespace lumevo {

void register_commands(CommandTable& table, CommandParts parts) {
  add_content_commands(table, parts.store, parts.stop, print::save_dialog::choose_folder);
  add_audience_commands(table, parts.host);

  webview::Host* host = &parts.host;
  // Printing and capture ask the main window's page; they never hold the window.
  auto main_page = [host](const std::string& method, const Json& params,
                          std::chrono::milliseconds limit) {
    return host->call(config::kMainWindow.label, method, params, limit);
  };
  print::add_print_commands(
      table, {main_page, print::make_cups_printers(), print::make_save_dialog(), parts.stop});
  capture::add_capture_commands(table, {main_page, std::move(parts.captures)});

  auto chat_service = std::make_shared<ServiceClient>();
  chat::add_chat_commands(
      table, {[chat_service](std::string_view name, Json body, std::stop_token stop) {
                return chat_service->call(name, std::move(body), stop);
              },
              [] { return chat::device_id(resolve_data_folder()); }, chat::open_with_desktop,
              parts.stop});

  update::add_update_commands(table, std::move(parts.updater), std::move(parts.install_steps));
  records::add_records_commands(
      table, {std::move(parts.records), [] { return resolve_data_folder() / "captures"; }});
  sheets::add_sheet_commands(table);
}

}  // namespace lumevo
