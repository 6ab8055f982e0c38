#include "content/content_commands.h"

#include <gtest/gtest.h>

#include <optional>

#include "content/content_sync.h"
#include "test_support.h"

namespace lumevo {
namespace {

TEST(ContentCommands, SyncRunsOnAWorkerAndProgressOnTheLoop) {
  testing::TempDir dir;
  ContentStore store;
  store.open_in(dir.path());
  CommandTable table;
  add_content_commands(table, store);

  const Command* sync = table.find("content_sync");
  const Command* progress = table.find("content_progress");
  ASSERT_NE(sync, nullptr);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(sync->run_on, RunOn::Worker);
  EXPECT_EQ(progress->run_on, RunOn::Loop);
  EXPECT_TRUE(sync->args.empty());
  EXPECT_TRUE(progress->args.empty());

  auto answer = progress->fn(Json::object());
  ASSERT_TRUE(answer);
  EXPECT_EQ(
      Json(*answer),
      (Json{{"progress",
             {{"running", false}, {"done", 0}, {"total", 0}, {"bytes", 0}, {"bytes_total", 0}}},
            {"hasLessons", false}}));
}

// The page reads the answer's text as the bridge sends it: its keys come in
// the order of the command table, not sorted.
TEST(ContentCommands, TheProgressAnswerReachesThePageWithItsKeysInTheTablesOrder) {
  testing::TempDir dir;
  ContentStore store;
  store.open_in(dir.path());
  CommandTable table;
  add_content_commands(table, store);
  CommandBridge bridge(table, nullptr);

  std::optional<Result<OrderedJson>> reply;
  bridge.dispatch("main", "content_progress", Json(),
                  [&](Result<OrderedJson> r) { reply = std::move(r); });
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ((*reply)->dump(),
            R"({"progress":{"running":false,"done":0,"total":0,"bytes":0,"bytes_total":0},)"
            R"("hasLessons":false})");
}

// The page chooses a folder with the desktop's dialog, then imports it; each
// outcome of the dialog has its own answer.
TEST(ContentCommands, TheFolderDialogsOutcomesAndAFolderWithoutLessons) {
  testing::TempDir dir;
  ContentStore store;
  store.open_in(dir.path());
  struct Case {
    const char* name;
    ChooseFolder choose;
    Json answer;
  };
  const std::string no_dialog =
      "This computer cannot show a folder window. Ask for help to add the lessons.";
  const Case cases[] = {
      {"chosen",
       [&](const std::string&, std::stop_token) -> Result<std::optional<std::filesystem::path>> {
         return std::optional(dir.path());
       },
       Json{{"path", dir.path().string()}}},
      {"closed without a choice",
       [](const std::string&, std::stop_token) -> Result<std::optional<std::filesystem::path>> {
         return std::optional<std::filesystem::path>();
       },
       Json{{"path", nullptr}}},
      {"no dialog program",
       [](const std::string&, std::stop_token) -> Result<std::optional<std::filesystem::path>> {
         return make_error("install zenity");
       },
       Json{{"path", nullptr}, {"error", no_dialog}}},
      {"no dialog given", nullptr, Json{{"path", nullptr}, {"error", no_dialog}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandTable table;
    add_content_commands(table, store, {}, c.choose);
    auto answer = table.find("content_choose_folder")->fn(Json::object());
    ASSERT_TRUE(answer);
    EXPECT_EQ(Json(*answer), c.answer);
  }

  CommandTable table;
  add_content_commands(table, store);
  const Command* import = table.find("content_import");
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->run_on, RunOn::Worker);
  auto answer = import->fn(Json{{"path", dir.path().string()}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(Json(*answer), (Json{{"ok", false}, {"error", kNotALessonFolder}}));
  EXPECT_FALSE(store.has_lessons());
}

}  // namespace
}  // namespace lumevo
