// What the host puts into every page: the invoke function of the app origin,
// and the bookkeeping that decides whether a call really came from there.
#pragma once

#include <map>
#include <string>

#include "core/json.h"

namespace lumevo::webview {

// The binding the wrapper calls; pages use window.__lumevo__.invoke instead.
inline constexpr const char* kInvokeBinding = "__lumevoInvoke";
// Tells the host that a window became smaller than it may be.
inline constexpr const char* kResizedBinding = "__lumevoResized";

// Run in every new document of a window, before the page's own scripts.
// `min_width`/`min_height` of 0 leave the size alone.
std::string page_script(const std::string& app_origin, int min_width, int min_height);

// The function that settles a call in the calling context (callFunctionOn).
std::string settle_function();

// The execution contexts of one page target and their origins. Only the main
// world of an app-origin document may call the host: iframes of other origins
// see the binding too, and so do isolated worlds such as a test driver's.
class ContextOrigins {
 public:
  explicit ContextOrigins(std::string app_origin) : app_origin_(std::move(app_origin)) {}

  // A Runtime.executionContextCreated description.
  void created(const Json& context);
  void destroyed(long id) { contexts_.erase(id); }
  void cleared() { contexts_.clear(); }

  bool may_invoke(long id) const;
  std::string origin_of(long id) const;

 private:
  struct Context {
    std::string origin;
    bool main_world = false;
  };
  std::string app_origin_;
  std::map<long, Context> contexts_;
};

// The file name part for a page: "launch" for launch.html, "index-s-fbo-t2"
// for index.html#/s/fbo/t2.
std::string page_name(const std::string& url);

}  // namespace lumevo::webview
