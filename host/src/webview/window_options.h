// Window options made one way only: from the built-in configuration of a
// window, and to and from the JSON record a command carries.
#pragma once

#include "common/config.h"
#include "core/json.h"
#include "core/result.h"
#include "webview/webview.h"

namespace lumevo::webview {

WindowOptions window_options(const config::WindowConfig& window);

// {"label", "title", "page", "width", "height", "minWidth", "minHeight"}.
Json window_options_json(const WindowOptions& options);
// The label and the page are required, the rest default; a size must be a
// positive whole number and a smallest size may not be negative. The error
// names the field.
Result<WindowOptions> window_options_from_json(const Json& record);

}  // namespace lumevo::webview
