// The save dialog through the desktop portal, on a private session bus of a
// real dbus-daemon. Only the dialog is a stand-in: a FileChooser that answers
// SaveFile as the portal does, with a Response signal on the request object.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "core/base64.h"
#include "pdf_fixture.h"
#include "print/print_commands.h"
#include "print/save_dialog.h"
#include "temp_dir.h"

namespace lumevo::print {
namespace {

using testing::TempDir;

// A session bus of our own: `dbus-daemon --session --fork`, stopped at the end.
class SessionBus {
 public:
  SessionBus() {
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out) return;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
      std::string text(line);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      if (text.starts_with("unix:"))
        address_ = text;
      else if (!text.empty())
        pid_ = std::atoi(text.c_str());
    }
    ::pclose(out);
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (old) saved_ = old;
    had_ = old != nullptr;
    if (ok()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~SessionBus() {
    if (had_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool ok() const { return !address_.empty() && pid_ > 0; }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  pid_t pid_ = -1;
  std::string saved_;
  bool had_ = false;
};

// What the teacher does in the stand-in dialog, and what it was asked.
struct Choice {
  std::uint32_t code = 0;  // 0 chosen, 1 cancelled
  std::string uri;         // the file chosen, when chosen
};
struct Asked {
  std::string parent_window, title, current_name, filter, token;
  bool modal = false;
};

class StandInPortal {
 public:
  StandInPortal(const std::string& address, Choice choice) : choice_(std::move(choice)) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return;
    bus_ = bus;
    if (sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
        sd_bus_start(bus_) < 0)
      return;
    if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/portal/desktop",
                                 "org.freedesktop.portal.FileChooser", kVtable, this) < 0)
      return;
    if (sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0) < 0) return;
    ready_ = true;
    thread_ = std::thread([this] {
      while (!stop_) {
        int r = sd_bus_process(bus_, nullptr);
        if (r < 0) break;
        if (r == 0) sd_bus_wait(bus_, 100'000);
      }
    });
  }
  ~StandInPortal() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (bus_) sd_bus_flush_close_unref(bus_);
  }
  StandInPortal(const StandInPortal&) = delete;
  StandInPortal& operator=(const StandInPortal&) = delete;

  bool ready() const { return ready_; }
  std::vector<Asked> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  static int save_file(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<StandInPortal*>(data);
    Asked asked;
    const char* parent = nullptr;
    const char* title = nullptr;
    if (sd_bus_message_read(m, "ss", &parent, &title) < 0) return -EINVAL;
    asked.parent_window = parent;
    asked.title = title;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return -EINVAL;
    while (sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &key);
      const std::string name = key;
      const char* text = nullptr;
      int flag = 0;
      if (name == "handle_token" || name == "current_name") {
        sd_bus_message_read(m, "v", "s", &text);
        (name == "handle_token" ? asked.token : asked.current_name) = text;
      } else if (name == "modal") {
        sd_bus_message_read(m, "v", "b", &flag);
        asked.modal = flag;
      } else if (name == "current_filter") {
        sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "(sa(us))");
        sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "sa(us)");
        sd_bus_message_read(m, "s", &text);
        std::uint32_t kind = 0;
        const char* pattern = nullptr;
        sd_bus_message_read(m, "a(us)", 1, &kind, &pattern);
        asked.filter = std::string(text) + " " + pattern;
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
      } else {
        sd_bus_message_skip(m, "v");
      }
      sd_bus_message_exit_container(m);
    }
    {
      std::lock_guard lock(self->mutex_);
      self->asked_.push_back(asked);
    }
    // The request object: /org/freedesktop/portal/desktop/request/SENDER/TOKEN,
    // SENDER being the caller's unique name without ':' and with '_' for '.'.
    std::string sender = sd_bus_message_get_sender(m) + 1;
    for (char& c : sender)
      if (c == '.') c = '_';
    const std::string request =
        "/org/freedesktop/portal/desktop/request/" + sender + "/" + asked.token;
    int r = sd_bus_reply_method_return(m, "o", request.c_str());
    if (r < 0) return r;
    sd_bus_message* signal = nullptr;
    r = sd_bus_message_new_signal(self->bus_, &signal, request.c_str(),
                                  "org.freedesktop.portal.Request", "Response");
    if (r < 0) return r;
    sd_bus_message_append(signal, "u", self->choice_.code);
    if (self->choice_.code == 0)
      sd_bus_message_append(signal, "a{sv}", 1, "uris", "as", 1, self->choice_.uri.c_str());
    else
      sd_bus_message_append(signal, "a{sv}", 0);
    // Sent to the caller, as the portal's own signals are.
    sd_bus_message_set_destination(signal, sd_bus_message_get_sender(m));
    r = sd_bus_send(self->bus_, signal, nullptr);
    sd_bus_message_unref(signal);
    return r < 0 ? r : 1;
  }

  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("SaveFile", "ssa{sv}", "o", save_file, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };

  Choice choice_;
  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Asked> asked_;
};

// The browser's side of Page.printToPDF, whole in one piece.
Result<Json> browser(const std::string& method, const Json&, std::chrono::milliseconds) {
  static const std::string pdf = testing::make_pdf({testing::kA4});
  if (method == "Page.printToPDF") return Json{{"stream", "1"}};
  if (method == "IO.read")
    return Json{{"base64Encoded", true}, {"data", base64_encode(pdf)}, {"eof", true}};
  if (method == "IO.close") return Json::object();
  return make_error("unexpected " + method);
}

class SavePortal : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus_.ok()) << "dbus-daemon --session did not start"; }

  // save_notes_pdf through the bridge, with the desktop's own save dialog.
  Result<OrderedJson> save(const std::string& parent_window) {
    CommandTable table;
    add_print_commands(table, {browser, nullptr, make_save_dialog(), {}, [parent_window] {
                                 return parent_window;
                               }});
    CommandBridge bridge{table, nullptr};
    std::optional<Result<OrderedJson>> answer;
    bridge.dispatch(
        "main", "save_notes_pdf",
        {{"name", "Week 1 notes"}, {"paper", {{"id", 9}, {"width", 2100}, {"height", 2970}}}},
        [&](Result<OrderedJson> r) { answer = std::move(r); });
    EXPECT_TRUE(answer.has_value());
    return answer ? std::move(*answer) : Result<OrderedJson>(make_error("no answer"));
  }

  SessionBus bus_;
};

TEST_F(SavePortal, ChosenFileGetsTheWholePdfAndCancelWritesNothing) {
  TempDir folder("lumevo-portal");
  const auto target = folder.path() / "Week 1 notes.pdf";
  struct Case {
    const char* what;
    Choice choice;
    std::string parent_window;
    OrderedJson answer;
  };
  const Case cases[] = {
      {"chosen, in Lumevo's window",
       {0, "file://" + (folder.path() / "Week%201%20notes.pdf").string()},
       "x11:4a00007",
       {{"ok", true}, {"path", target.string()}}},
      {"cancelled, the window not known", {1, ""}, "", {{"ok", false}, {"cancelled", true}}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(target);
    StandInPortal portal(bus_.address(), c.choice);
    ASSERT_TRUE(portal.ready()) << c.what;
    auto answer = save(c.parent_window);
    ASSERT_TRUE(answer) << c.what << ": " << answer.error().message;
    EXPECT_EQ(*answer, c.answer) << c.what;

    auto asked = portal.asked();
    ASSERT_EQ(asked.size(), 1u) << c.what << ": the portal's dialog, not a fallback";
    EXPECT_EQ(asked[0].parent_window, c.parent_window) << c.what;
    EXPECT_EQ(asked[0].title, "Save as PDF");
    EXPECT_EQ(asked[0].current_name, "Week 1 notes.pdf");
    EXPECT_EQ(asked[0].filter, "PDF document *.pdf");
    EXPECT_TRUE(asked[0].modal);

    if (c.choice.code == 0) {
      std::ifstream in(target, std::ios::binary);
      std::stringstream written;
      written << in.rdbuf();
      EXPECT_EQ(written.str(), testing::make_pdf({testing::kA4})) << c.what;
      // Written beside and renamed: nothing but the file is left.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << c.what;
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << c.what;
    }
  }
}

}  // namespace
}  // namespace lumevo::print
