#include "main/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_store.h"
#include "content/content_store.h"
#include "records/record_store.h"
#include "webview/chromium_launcher.h"
#include "update/updater.h"
#include "webview/webview.h"

namespace lumevo {
namespace {

// The table the app runs with, built from parts that are never started.
struct RealTable {
  ContentStore store;
  std::unique_ptr<webview::Host> host =
      webview::make_host(make_chromium_launcher("/nonexistent/chromium"));
  CommandTable table;
  RealTable() {
    register_commands(table, {store, *host, std::make_shared<capture::CaptureStore>(),
                              std::make_shared<update::Updater>(
                                  update::builtin_settings("/proc/self/exe")),
                              {}, {}, std::make_shared<records::RecordStore>()});
  }
};

TEST(CommandTable, HoldsEveryCommandThePagesCall) {
  RealTable real;
  std::vector<std::string> names = real.table.names();
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {
      "answer_sheet_layout", "answer_sheet_read",
      "app_update_check", "app_update_install", "app_update_progress", "app_update_verify",
      "audience_close",   "audience_open",      "capture_delete",      "capture_get",
      "capture_list",     "capture_take",       "chat_call",           "content_choose_folder",
      "content_import",   "content_progress",   "content_sync",        "open_link",
      "print_document",   "print_page_count",
      "print_preview",    "print_preview_clear", "print_preview_page", "printers_list",
      "records_backup",   "records_delete",     "records_read",        "records_restore",
      "records_restore_check", "records_write", "save_notes_pdf"};
  EXPECT_EQ(names, expected);
}

TEST(CommandTable, TheSlidesWindowCallsNoCommandAndTheMainWindowCallsThemAll) {
  // The slides page draws what the presenter sends and closes itself; it asks
  // the host for nothing.
  RealTable real;
  for (const std::string& name : real.table.names()) {
    const Command* command = real.table.find(name);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->windows, std::vector<std::string>{"main"}) << name;
  }
}

}  // namespace
}  // namespace lumevo
