#include "webview/page_script.h"

#include <cctype>

namespace lumevo::webview {

std::string page_script(const std::string& app_origin, int min_width, int min_height) {
  std::string origin = Json(app_origin).dump();
  std::string script = R"JS((() => {
  if (location.origin !== ORIGIN || window.__lumevo__) return;
  let send = window.BINDING;
  // Page scripts reach the host only through invoke, never the raw binding.
  if (typeof send === 'function') { try { delete window.BINDING; } catch (e) {} }
  else send = null;
  let next = 0;
  const pending = new Map();
  Object.defineProperty(window, '__lumevoSettle__', {
    value(id, ok, value) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(JSON.parse(value)); else call.reject(new Error(String(value)));
    },
  });
  Object.defineProperty(window, '__lumevo__', {
    value: Object.freeze({
      invoke(command, args) {
        return new Promise((resolve, reject) => {
          const id = ++next;
          pending.set(id, { resolve, reject });
          try {
            const fn = send || window.BINDING;
            fn(JSON.stringify({ id, command: String(command), args: args === undefined ? null : args }));
          } catch (e) {
            pending.delete(id);
            reject(e);
          }
        });
      },
    }),
  });
)JS";
  if (min_width > 0 || min_height > 0) {
    script += "  const resized = window." + std::string(kResizedBinding) + ";\n";
    script += "  try { delete window." + std::string(kResizedBinding) + "; } catch (e) {}\n";
    script += "  if (typeof resized === 'function') addEventListener('resize', () => {\n";
    script += "    if (outerWidth < " + std::to_string(min_width) + " || outerHeight < " +
              std::to_string(min_height) + ") resized('');\n  });\n";
  }
  script += "})();\n";
  auto replace_all = [&](const std::string& from, const std::string& to) {
    for (std::size_t at = script.find(from); at != std::string::npos; at = script.find(from, at + to.size()))
      script.replace(at, from.size(), to);
  };
  replace_all("ORIGIN", origin);
  replace_all("BINDING", kInvokeBinding);
  return script;
}

std::string settle_function() {
  return "function (id, ok, value) { const settle = globalThis.__lumevoSettle__; "
         "if (typeof settle === 'function') settle(id, ok, value); }";
}

void ContextOrigins::created(const Json& context) {
  if (!context.is_object() || !context.contains("id") || !context["id"].is_number_integer()) return;
  Context c;
  c.origin = context.value("origin", std::string());
  const Json aux = context.value("auxData", Json::object());
  c.main_world = aux.is_object() && aux.value("isDefault", false) && aux.value("type", std::string("default")) == "default";
  contexts_[context["id"].get<long>()] = std::move(c);
}

bool ContextOrigins::may_invoke(long id) const {
  auto it = contexts_.find(id);
  return it != contexts_.end() && it->second.main_world && it->second.origin == app_origin_;
}

std::string ContextOrigins::origin_of(long id) const {
  auto it = contexts_.find(id);
  return it == contexts_.end() ? std::string("an unknown context") : it->second.origin;
}

std::string page_name(const std::string& url) {
  std::string rest = url;
  if (auto scheme = rest.find("://"); scheme != std::string::npos) {
    rest = rest.substr(scheme + 3);
    auto slash = rest.find('/');
    rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
  }
  std::string path = rest, fragment;
  if (auto hash = rest.find('#'); hash != std::string::npos) {
    path = rest.substr(0, hash);
    fragment = rest.substr(hash + 1);
  }
  if (auto query = path.find('?'); query != std::string::npos) path.resize(query);
  if (auto slash = path.rfind('/'); slash != std::string::npos) path = path.substr(slash + 1);
  if (auto dot = path.rfind('.'); dot != std::string::npos) path.resize(dot);
  std::string name = path.empty() ? "page" : path;
  if (!fragment.empty()) name += "-" + fragment;
  std::string clean;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) clean += static_cast<char>(std::tolower(u));
    else if (!clean.empty() && clean.back() != '-') clean += '-';
  }
  while (!clean.empty() && clean.back() == '-') clean.pop_back();
  if (clean.size() > 60) clean.resize(60);
  return clean.empty() ? "page" : clean;
}

}  // namespace lumevo::webview
