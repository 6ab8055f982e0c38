#include "webview/window_options.h"

namespace lumevo::webview {
namespace {

// A whole number of at least `least` under `key`, or the default when absent.
Result<int> whole(const Json& record, const char* key, int otherwise, int least) {
  auto it = record.find(key);
  if (it == record.end()) return otherwise;
  if (!it->is_number_integer() || it->get<long long>() < least || it->get<long long>() > 100000)
    return make_error(std::string("window options: ") + key +
                      " must be a whole number of at least " + std::to_string(least));
  return static_cast<int>(it->get<long long>());
}

}  // namespace

WindowOptions window_options(const config::WindowConfig& window) {
  return {window.label,  window.title,     window.page,      window.width,
          window.height, window.min_width, window.min_height};
}

Json window_options_json(const WindowOptions& options) {
  return {{"label", options.label},         {"title", options.title},
          {"page", options.page},           {"width", options.width},
          {"height", options.height},       {"minWidth", options.min_width},
          {"minHeight", options.min_height}};
}

Result<WindowOptions> window_options_from_json(const Json& record) {
  if (!record.is_object()) return make_error("window options: not a record");
  WindowOptions o;
  for (auto [key, field, required] :
       {std::tuple{"label", &o.label, true}, std::tuple{"title", &o.title, false},
        std::tuple{"page", &o.page, true}}) {
    auto it = record.find(key);
    if (it == record.end() && !required) continue;
    if (it == record.end() || !it->is_string() || (required && it->get<std::string>().empty()))
      return make_error(std::string("window options: ") + key + " must be a text" +
                        (required ? " that is not empty" : ""));
    *field = it->get<std::string>();
  }
  auto width = whole(record, "width", o.width, 1);
  if (!width) return width.error();
  auto height = whole(record, "height", o.height, 1);
  if (!height) return height.error();
  auto min_width = whole(record, "minWidth", o.min_width, 0);
  if (!min_width) return min_width.error();
  auto min_height = whole(record, "minHeight", o.min_height, 0);
  if (!min_height) return min_height.error();
  o.width = *width;
  o.height = *height;
  o.min_width = *min_width;
  o.min_height = *min_height;
  return o;
}

}  // namespace lumevo::webview
