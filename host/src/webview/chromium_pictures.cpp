// Pictures of the windows for the test runs: headless only, a while after a
// page settles, saved by the workers.
#include <cstdio>
#include <fstream>

#include "core/base64.h"
#include "core/log.h"
#include "webview/chromium_host.h"

namespace lumevo::webview {
namespace {

constexpr const char* kArea = "webview";
constexpr auto kPictureDelay = std::chrono::milliseconds(1500);

void log_failure(const char* what, const Result<Json>& r) {
  if (!r) log::warn(kArea, std::string(what) + ": " + r.error().message);
}

}  // namespace

void ChromiumHost::schedule_picture(Window& window) {
  if (options_.pictures_dir.empty() || options_.headless != Headless::Yes) return;
  int generation = ++window.picture_generation;
  std::string label = window.label;
  loop_.post_after(kPictureDelay, [this, label, generation] { take_picture(label, generation); });
}

void ChromiumHost::take_picture(const std::string& label, int generation) {
  Window* w = window_by_label(label);
  if (w == nullptr || w->picture_generation != generation) return;  // not settled yet
  char number[16];
  std::snprintf(number, sizeof number, "%02d", ++pictures_taken_);
  auto path = options_.pictures_dir /
              (std::string(number) + "-" + label + "-" + page_name(w->url) + ".png");
  connection_->send("Page.captureScreenshot", {{"format", "png"}}, w->session,
                    [this, path, label](Result<Json> r) {
                      if (!r) return log_failure("picture", r);
                      std::string data = r->value("data", std::string());
                      workers_->submit([path, label, data] {
                        std::error_code ec;
                        std::filesystem::create_directories(path.parent_path(), ec);
                        std::ofstream out(path, std::ios::binary | std::ios::trunc);
                        out << base64_decode(data).value_or("");
                        if (!out)
                          return log::warn(kArea, "save a picture to " + path.string() + " failed");
                        log::info(kArea,
                                  "saved a picture of the " + label + " window: " + path.string());
                      });
                    });
}

}  // namespace lumevo::webview
