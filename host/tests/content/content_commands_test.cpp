#include "content/content_commands.h"

#include <gtest/gtest.h>

#include <optional>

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

}  // namespace
}  // namespace lumevo
