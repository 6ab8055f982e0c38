// Page calls: a page's invoke reaches the host through its binding, only from
// the main world of an app-origin document, and its answer goes back into the
// calling context. Bindings arrive on the event loop; replies may come from
// any thread.
#include "core/log.h"
#include "webview/chromium_host.h"

namespace lumevo::webview {
namespace {

constexpr const char* kArea = "webview";

}  // namespace

void ChromiumHost::on_binding_called(Window& window, const Json& params) {
  const std::string name = params.value("name", std::string());
  const Json& ctx = params.contains("executionContextId") ? params["executionContextId"] : Json();
  if (!ctx.is_number_integer()) return;
  long context = ctx.get<long>();
  if (!window.contexts.may_invoke(context)) {
    log::warn(kArea, "refused a call to the host from " + window.contexts.origin_of(context) +
                         " in the " + window.label + " window");
    return;
  }
  if (name == kResizedBinding) return keep_min_size(window.label);
  if (name != kInvokeBinding) return;

  Json call = Json::parse(params.value("payload", std::string()), nullptr, false);
  if (!call.is_object() || !call.contains("id") || !call["id"].is_number_integer() ||
      !call.contains("command") || !call["command"].is_string()) {
    log::warn(kArea, "skipped a malformed call from the " + window.label + " window");
    return;
  }
  long id = call["id"].get<long>();
  std::weak_ptr<Connection> weak = connection_;
  auto settled = std::make_shared<std::atomic<bool>>(false);
  InvokeReply reply = [weak, session = window.session, context, id,
                       settled](Result<OrderedJson> r) {
    if (settled->exchange(true)) return;
    auto conn = weak.lock();
    if (!conn) return;
    // An answer goes as its JSON text, read back on the page: the message
    // around it is sorted by key, the answer must keep its own order.
    Json args = Json::array(
        {{{"value", id}},
         {{"value", r.ok()}},
         {{"value", r.ok() ? r.value().dump(-1, ' ', false, OrderedJson::error_handler_t::replace)
                           : r.error().message}}});
    conn->send("Runtime.callFunctionOn",
               {{"functionDeclaration", settle_function()},
                {"executionContextId", context},
                {"arguments", args}},
               session, [](Result<Json> sent) {
                 // The page may have navigated away meanwhile; nobody waits.
                 if (!sent) log::debug(kArea, sent.error().message);
               });
  };
  if (!invoke_handler_) return reply(make_error("Lumevo cannot answer this request."));
  invoke_handler_(window.label, call["command"].get<std::string>(), call.value("args", Json()),
                  std::move(reply));
}

}  // namespace lumevo::webview
