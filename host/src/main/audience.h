// The slides window on the projector: audience_open and audience_close.
#pragma once

#include <string>

#include "core/result.h"
#include "commands/commands.h"
#include "webview/webview.h"

namespace lumevo {

// Opens the slides window, full screen on a display other than the main
// window's when there is one; with `force`, as an ordinary centred window
// when there is none. Answers "projector", "window", or "" when nothing opened.
Result<std::string> open_audience(webview::Host& host, bool force);

// Closes the slides window when it is open.
Result<void> close_audience(webview::Host& host);

// Both run on workers: every window operation waits on the event loop.
void add_audience_commands(CommandTable& table, webview::Host& host);

}  // namespace lumevo
