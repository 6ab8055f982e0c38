// The desktop's own save-file dialog, where the teacher names a file Lumevo
// writes. Each platform supplies its own (save_dialog_linux.cpp here: the XDG
// desktop portal, else zenity or kdialog).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/result.h"

namespace lumevo::print {

struct SaveRequest {
  std::string title;        // the dialog's title
  std::string file_name;    // offered, such as "notes.pdf"
  std::string filter_name;  // "PDF document"
  std::string pattern;      // "*.pdf"
  // The window the dialog belongs to, as the desktop portal names one
  // ("x11:<XID in hex>"); empty when that window's id is not known, and the
  // desktop then places the dialog on its own.
  std::string parent_window;
};

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;

  // Shows the dialog and waits for the teacher, on a worker thread. Answers
  // the chosen path, or nothing when the dialog was closed without a choice
  // (or `stop` was asked for: the dialog is then closed). The error says why
  // no dialog could be shown.
  virtual Result<std::optional<std::filesystem::path>> ask(const SaveRequest& request,
                                                           std::stop_token stop) = 0;
};

// The desktop's dialog: the portal when the session bus has one, else the
// first of zenity and kdialog that the search path holds.
std::unique_ptr<SaveDialog> make_save_dialog();

namespace save_dialog {

// The dialog programs of the fallback, best first, each as the full path of the
// program and its arguments, for those that `search_path` (as PATH) holds.
std::vector<std::vector<std::string>> fallback_commands(const SaveRequest& request,
                                                        const std::string& search_path);

// The dialog programs that choose a folder, best first, as fallback_commands.
std::vector<std::vector<std::string>> folder_commands(const std::string& title,
                                                      const std::string& search_path);

// The desktop's dialog for choosing a folder (zenity or kdialog): the folder,
// or nothing when the teacher closed it without a choice. The error says why
// no dialog could be shown.
Result<std::optional<std::filesystem::path>> choose_folder(const std::string& title,
                                                           std::stop_token stop);

// The local path of a file:// address, percent-escapes decoded; nothing for
// any other address.
std::optional<std::filesystem::path> path_of_file_uri(const std::string& uri);

// Runs one dialog program: exit 0 answers the path it printed, exit 1 (the
// teacher's Cancel) nothing; anything else is an error.
Result<std::optional<std::filesystem::path>> run_dialog_program(
    const std::vector<std::string>& command, std::stop_token stop);

}  // namespace save_dialog
}  // namespace lumevo::print
