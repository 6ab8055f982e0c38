// Telling the teacher why Lumevo had to stop, in the desktop's own dialog. A
// teacher who starts Lumevo from the desktop's menu never sees its standard
// error. Each platform supplies its own (desktop_dialog_linux.cpp here).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumevo {

// Shows `message` in an error dialog titled `title` and returns once the
// teacher has closed it, or after a few minutes with it still open, so that
// the process still ends with its own code. Nothing is shown without a
// display. Answers whether a dialog (or a notification) was shown; the caller
// logs the failure either way.
bool show_error_dialog(std::string_view title, std::string_view message);

namespace desktop {

// What the desktop session offers the dialog: where programs are looked for
// and whether there is a display to show a window on.
struct Session {
  std::string search_path;  // as PATH: folders separated by ':'
  bool has_display = false;

  // This process's session: PATH, and DISPLAY or WAYLAND_DISPLAY.
  static Session current();
};

// The programs that can show the message, best first, each as the full path of
// the program followed by its arguments: zenity, kdialog, then notify-send,
// those that the search path holds. Empty without a display.
std::vector<std::vector<std::string>> error_dialog_commands(std::string_view title,
                                                            std::string_view message,
                                                            const Session& session);

// show_error_dialog in a given session: the commands are tried in order until
// one shows the message.
bool show_error_dialog(std::string_view title, std::string_view message, const Session& session);

}  // namespace desktop
}  // namespace lumevo
