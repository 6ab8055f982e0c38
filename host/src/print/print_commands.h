// Printing's commands on the command bridge: the printers, the preview and its
// page pictures, the page count, printing on paper and notes saved as PDF.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "commands/commands.h"
#include "print/pdf_output.h"
#include "print/preview_store.h"
#include "print/printers.h"
#include "print/save_dialog.h"

namespace lumevo::print {

struct PrintServices {
  DevToolsCall main_page;              // lays the main window's page out
  std::shared_ptr<Printers> printers;  // the print service
  std::shared_ptr<SaveDialog> dialog;  // where the teacher names a PDF file
  std::stop_token stop;                // the workers' stop token: closes an open dialog
  // The main window as the save dialog's owner names it (SaveRequest's
  // parent_window), asked each time since the window can be made anew; none
  // when the window's id is not known.
  std::function<std::string()> parent_window = {};
};

// The text of a page picture: "data:image/png;base64,<...>".
inline constexpr std::string_view kPngAddress = "data:image/png;base64,";

// The width a page picture is drawn at: what the page asked, held to 200..2000.
int picture_width(std::int64_t asked);

// The file name the save dialog offers: `name` with ".pdf" unless it ends so
// already, in any case.
std::string pdf_file_name(std::string_view name);

// The refusal of a job for a printer that is not (or no longer) listed.
inline constexpr std::string_view kNoSuchPrinter =
    "That printer is no longer on this computer. Choose another printer.";

// Registers printers_list, print_preview, print_preview_page,
// print_preview_clear, print_page_count, print_document and save_notes_pdf.
// The preview store lives as long as the commands.
void add_print_commands(CommandTable& table, PrintServices services);

}  // namespace lumevo::print
