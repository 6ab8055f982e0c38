#include "platform/desktop_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace lumevo {
namespace {

namespace fs = std::filesystem;

// A folder of its own, with stand-in dialog programs that record their
// arguments (NUL-separated, so a line feed in the message survives) and end
// with a chosen code.
class FakeDesktop {
 public:
  FakeDesktop() { fs::create_directories(dir_ / "bin"); }

  void add(const std::string& program, int exit_code = 0, fs::perms perms = fs::perms::owner_all) {
    const fs::path path = dir_ / "bin" / program;
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" << record(program).string()
                        << "'\nexit " << exit_code << "\n";
    fs::permissions(path, perms);
  }

  // What the program was called with, its own path first; nothing if it never ran.
  std::optional<std::vector<std::string>> ran(const std::string& program) const {
    std::ifstream in(record(program), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
  }

  std::string bin() const { return (dir_ / "bin").string(); }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path record(const std::string& program) const { return dir_ / ("ran-" + program); }
  testing::TempDir temp_{"lumevo-dialog"};
  const fs::path& dir_ = temp_.path();
};

const std::vector<std::string> kPrograms{"zenity", "kdialog", "notify-send"};

struct ChoiceCase {
  std::string what;
  std::map<std::string, int> installed;  // program -> its exit code
  bool display;
  std::vector<std::string> expected_runs;  // in the order tried
  bool shown;
};

TEST(ErrorDialog, TheDesktopsOwnDialogIsChosenAndTheNextTriedWhenOneCannotShowIt) {
  const std::vector<ChoiceCase> cases{
      {"all three", {{"zenity", 0}, {"kdialog", 0}, {"notify-send", 0}}, true, {"zenity"}, true},
      {"closed with Esc", {{"zenity", 1}, {"kdialog", 0}}, true, {"zenity"}, true},
      {"KDE", {{"kdialog", 0}, {"notify-send", 0}}, true, {"kdialog"}, true},
      {"notification only", {{"notify-send", 0}}, true, {"notify-send"}, true},
      {"zenity cannot open", {{"zenity", 255}, {"kdialog", 0}}, true, {"zenity", "kdialog"}, true},
      {"nothing works",
       {{"zenity", 255}, {"notify-send", 1}},
       true,
       {"zenity", "notify-send"},
       false},
      {"none installed", {}, true, {}, false},
      {"no display", {{"zenity", 0}, {"kdialog", 0}, {"notify-send", 0}}, false, {}, false},
  };
  for (const ChoiceCase& c : cases) {
    FakeDesktop desktop;
    for (const auto& [program, code] : c.installed) desktop.add(program, code);
    const bool shown =
        desktop::show_error_dialog("Lumevo", "It stopped.", {desktop.bin(), c.display});
    EXPECT_EQ(shown, c.shown) << c.what;
    std::vector<std::string> runs;
    for (const std::string& program : kPrograms) {
      if (desktop.ran(program)) runs.push_back(program);
    }
    EXPECT_EQ(runs, c.expected_runs) << c.what;
  }
}

TEST(ErrorDialog, TheMessageReachesEachProgramAsOneArgumentWithNoShellBetween) {
  FakeDesktop desktop;
  const std::string message = "error while running Lumevo: \"$(touch " +
                              (desktop.dir() / "pwned").string() + ")\"; `touch " +
                              (desktop.dir() / "pwned2").string() + "` & <b>bold</b>\n-x line two";
  for (const std::string& program : kPrograms) desktop.add(program, 255);
  EXPECT_FALSE(desktop::show_error_dialog("Lumevo", message, {desktop.bin(), true}));

  const std::string bin = desktop.bin() + "/";
  EXPECT_EQ(desktop.ran("zenity"),
            (std::vector<std::string>{bin + "zenity", "--error", "--no-markup", "--title=Lumevo",
                                      "--text=" + message}));
  EXPECT_EQ(desktop.ran("kdialog"),
            (std::vector<std::string>{bin + "kdialog", "--title", "Lumevo", "--error", message}));
  EXPECT_EQ(desktop.ran("notify-send"),
            (std::vector<std::string>{bin + "notify-send", "--urgency=critical",
                                      "--app-name=Lumevo", "--", "Lumevo", message}));
  EXPECT_FALSE(fs::exists(desktop.dir() / "pwned"));
  EXPECT_FALSE(fs::exists(desktop.dir() / "pwned2"));
}

TEST(ErrorDialog, OnlyExecutableProgramsInAbsoluteFoldersOfTheSearchPathAreRun) {
  FakeDesktop desktop;
  desktop.add("zenity", 0, fs::perms::owner_read | fs::perms::owner_write);
  desktop.add("kdialog", 0);
  // "." and an empty entry would run what the current folder holds.
  const fs::path before = fs::current_path();
  fs::current_path(desktop.bin());
  const auto commands =
      desktop::error_dialog_commands("Lumevo", "x", {".::bin:/nowhere:" + desktop.bin(), true});
  fs::current_path(before);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0][0], desktop.bin() + "/kdialog");
}

#ifdef LUMEVO_BINARY
// The real lumevo, started as the desktop's menu would start it, with no
// browser to run: the failure goes to standard error and into the dialog,
// and the exit code is kept.
TEST(ErrorDialog, AFailureAtStartIsShownInTheDialogAndTheExitCodeStays) {
  FakeDesktop desktop;
  desktop.add("zenity", 0);
  const std::string errors = (desktop.dir() / "stderr").string();
  const std::string command = "env -i PATH='" + desktop.bin() + ":/usr/bin:/bin' DISPLAY=:93" +
                              " LUMEVO_BROWSER=/nonexistent/chromium LUMEVO_DATA_DIR='" +
                              desktop.dir().string() + "/data' '" LUMEVO_BINARY "' 2>'" + errors +
                              "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);

  std::ifstream in(errors);
  std::stringstream printed;
  printed << in.rdbuf();
  const std::optional<std::vector<std::string>> ran = desktop.ran("zenity");
  ASSERT_TRUE(ran.has_value()) << printed.str();
  ASSERT_EQ(ran->size(), 5u);
  const std::string text = ran->back().substr(std::string("--text=").size());
  EXPECT_NE(text.find("LUMEVO_BROWSER"), std::string::npos) << text;
  EXPECT_NE(printed.str().find(text), std::string::npos) << printed.str();
}
#endif

}  // namespace
}  // namespace lumevo
