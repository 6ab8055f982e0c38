#include "print/save_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_dir.h"

namespace lumevo::print {
namespace {

using testing::TempDir;

const SaveRequest kRequest{"Save as PDF", "notes.pdf", "PDF document", "*.pdf"};

// A dialog program that answers as a real one would.
std::string program(const TempDir& dir, const std::string& name, const std::string& body) {
  auto path = dir.write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path.string();
}

TEST(SaveDialog, FallbackUsesTheDialogProgramsOnThePathBestFirst) {
  TempDir both("lumevo-dialogs");
  program(both, "zenity", "exit 0");
  program(both, "kdialog", "exit 0");
  TempDir kde("lumevo-dialogs");
  program(kde, "kdialog", "exit 0");
  TempDir none("lumevo-dialogs");

  auto commands = save_dialog::fallback_commands(kRequest, both.path().string());
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], (std::vector<std::string>{
                             (both.path() / "zenity").string(), "--file-selection", "--save",
                             "--confirm-overwrite", "--title=Save as PDF", "--filename=notes.pdf",
                             "--file-filter=PDF document | *.pdf"}));
  EXPECT_EQ(commands[1],
            (std::vector<std::string>{(both.path() / "kdialog").string(), "--title", "Save as PDF",
                                      "--getsavefilename", "notes.pdf", "PDF document (*.pdf)"}));

  commands =
      save_dialog::fallback_commands(kRequest, none.path().string() + "::" + kde.path().string());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0][0], (kde.path() / "kdialog").string());
  EXPECT_TRUE(save_dialog::fallback_commands(kRequest, none.path().string()).empty());
}

TEST(SaveDialog, ProgramsAnswerThePathCancelOrFailure) {
  TempDir dir("lumevo-dialogs");
  auto chosen = save_dialog::run_dialog_program(
      {program(dir, "choose", "echo '/home/teacher/My notes.pdf'")}, {});
  ASSERT_TRUE(chosen) << chosen.error().message;
  EXPECT_EQ(*chosen, std::filesystem::path("/home/teacher/My notes.pdf"));

  auto cancelled = save_dialog::run_dialog_program({program(dir, "cancel", "exit 1")}, {});
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(cancelled->has_value());

  EXPECT_FALSE(save_dialog::run_dialog_program({program(dir, "broken", "exit 255")}, {}));
  EXPECT_FALSE(save_dialog::run_dialog_program({program(dir, "silent", "exit 0")}, {}));
  EXPECT_FALSE(save_dialog::run_dialog_program({(dir.path() / "absent").string()}, {}));
}

TEST(SaveDialog, StoppingClosesTheDialogAsCancelled) {
  TempDir dir("lumevo-dialogs");
  std::stop_source stop;
  stop.request_stop();
  auto answer =
      save_dialog::run_dialog_program({program(dir, "waits", "exec sleep 60")}, stop.get_token());
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->has_value());
}

TEST(SaveDialog, FileAddressesBecomeLocalPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///home/teacher/notes.pdf", "/home/teacher/notes.pdf"},
      {"file:///home/teacher/My%20notes%E2%80%94week%201.pdf",
       "/home/teacher/My notes\u2014week 1.pdf"},
      {"file://localhost/tmp/a.pdf", "/tmp/a.pdf"},
      {"file://server/share/a.pdf", nullptr},
      {"https://example.org/a.pdf", nullptr},
      {"file:///tmp/bad%2", nullptr},
      {"file:///tmp/bad%zz", nullptr},
      {"file:///tmp/nul%00.pdf", nullptr},
  };
  for (auto [uri, path] : cases) {
    auto local = save_dialog::path_of_file_uri(uri);
    if (path == nullptr) {
      EXPECT_FALSE(local.has_value()) << uri;
    } else {
      ASSERT_TRUE(local.has_value()) << uri;
      EXPECT_EQ(local->string(), path);
    }
  }
}

TEST(SaveDialog, WithoutAPortalTheFallbackProgramIsUsed) {
  TempDir dir("lumevo-dialogs");
  program(dir, "zenity", "echo /tmp/chosen.pdf");
  const char* old_path = std::getenv("PATH");
  const char* old_bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved_path = old_path ? old_path : "";
  const std::string saved_bus = old_bus ? old_bus : "";
  ::setenv("PATH", (dir.path().string() + ":/usr/bin:/bin").c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.path() / "no-bus").string()).c_str(),
           1);
  auto answer = make_save_dialog()->ask(kRequest, {});
  ::setenv("PATH", saved_path.c_str(), 1);
  if (old_bus)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, std::filesystem::path("/tmp/chosen.pdf"));
}

}  // namespace
}  // namespace lumevo::print
