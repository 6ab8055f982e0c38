#include "commands/commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/thread_pool.h"

namespace lumevo {
namespace {

Command command(std::string name, std::vector<ArgSpec> args, RunOn run_on = RunOn::Loop) {
  return Command{std::move(name), std::move(args), run_on,
                 [](const Json& a) -> Result<OrderedJson> { return OrderedJson(a); }};
}

struct ConversionCase {
  Command command;
  Json record;
  std::optional<Json> accepted;  // the record the command receives
  std::string rejected = {};     // or the text the page's call is rejected with
};

TEST(CommandArguments, AreCheckedByNameAndTypeAndOnlyTheDeclaredOnesPass) {
  const Command open = command("audience_open", {{"force", ArgType::Boolean}});
  const Command print = command("print_document", {{"job", ArgType::Record}});
  const Command page = command("print_preview_page", {{"run", ArgType::Integer},
                                                      {"key", ArgType::Text},
                                                      {"page", ArgType::Integer},
                                                      {"width", ArgType::Number}});
  const Command capture = command("capture_take", {{"clip", ArgType::Record, Required::No},
                                                   {"page", ArgType::Text, Required::No}});
  const Command sync = command("content_sync", {});

  const std::vector<ConversionCase> cases{
      {open, Json{{"force", true}}, Json{{"force", true}}},
      {open, Json(), std::nullopt,
       R"(The command "audience_open" needs the argument "force" (true or false).)"},
      {open, Json::object(), std::nullopt,
       R"(The command "audience_open" needs the argument "force" (true or false).)"},
      {open, Json{{"force", "yes"}}, std::nullopt,
       R"(For the command "audience_open", the argument "force" must be true or false.)"},
      {open, Json{{"force", nullptr}}, std::nullopt,
       R"(For the command "audience_open", the argument "force" must be true or false.)"},
      {open, Json::array({true}), std::nullopt,
       R"(The command "audience_open" takes its arguments as a record.)"},
      {print, Json{{"job", 3}}, std::nullopt,
       R"(For the command "print_document", the argument "job" must be a record.)"},
      {print, Json{{"job", Json{{"copies", 2}}}, {"printer", "Office"}, {"__proto__", 1}},
       Json{{"job", Json{{"copies", 2}}}}},
      {capture, Json{{"page", "#/library"}, {"clip", nullptr}, {"path", "/etc/passwd"}},
       Json{{"page", "#/library"}}},
      {sync, Json{{"force", true}}, Json::object()},
      {page, Json{{"run", 1}, {"key", "k"}, {"page", 2.0}, {"width", 800.5}},
       Json{{"run", 1}, {"key", "k"}, {"page", 2}, {"width", 800.5}}},
      {page, Json{{"run", 1}, {"key", "k"}, {"page", 2.5}, {"width", 800}}, std::nullopt,
       R"(For the command "print_preview_page", the argument "page" must be a whole number.)"},
      {page, Json{{"run", 1}, {"key", 7}, {"page", 2}, {"width", 800}}, std::nullopt,
       R"(For the command "print_preview_page", the argument "key" must be a text.)"},
      {page, Json{{"run", 1}, {"key", "k"}, {"page", 2}}, std::nullopt,
       R"(The command "print_preview_page" needs the argument "width" (a number).)"},
      {capture, Json(), Json::object()},
      {capture, Json{{"clip", nullptr}, {"page", "#/library"}}, Json{{"page", "#/library"}}},
      {capture, Json{{"page", 5}}, std::nullopt,
       R"(For the command "capture_take", the argument "page" must be a text.)"},
      {sync, Json(), Json::object()},
  };
  for (const ConversionCase& c : cases) {
    const Result<Json> result = convert_arguments(c.command, c.record);
    if (c.accepted) {
      ASSERT_TRUE(result.ok()) << c.command.name << " " << c.record << ": "
                               << result.error().message;
      EXPECT_EQ(*result, *c.accepted) << c.command.name << " " << c.record;
      EXPECT_EQ(result->dump(), c.accepted->dump()) << "integers stay integers";
    } else {
      ASSERT_FALSE(result.ok()) << c.command.name << " " << c.record;
      EXPECT_EQ(result.error().message, c.rejected);
    }
  }
}

// Records what dispatch does with the executor and the reply.
struct Recorder {
  std::vector<std::function<void()>> queued;
  std::vector<Result<OrderedJson>> replies;

  Executor executor() {
    return [this](std::function<void()> task) { queued.push_back(std::move(task)); };
  }
  Reply reply() {
    return [this](Result<OrderedJson> answer) { replies.push_back(std::move(answer)); };
  }
};

TEST(CommandBridge, AnUnknownNameIsRejectedWithoutRunningAnything) {
  int runs = 0;
  CommandTable table;
  table.add(Command{"audience_open", {}, RunOn::Loop, [&](const Json&) -> Result<OrderedJson> {
                      ++runs;
                      return OrderedJson("window");
                    }});
  Recorder recorder;
  CommandBridge bridge(table, recorder.executor());
  bridge.dispatch("main", "xyz", Json(), recorder.reply());
  bridge.dispatch("main", "Audience_Open", Json(), recorder.reply());
  ASSERT_EQ(recorder.replies.size(), 2u);
  EXPECT_EQ(recorder.replies[0].error().message, R"(Lumevo has no command named "xyz".)");
  EXPECT_EQ(recorder.replies[1].error().message, R"(Lumevo has no command named "Audience_Open".)");
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(recorder.queued.empty());
}

TEST(CommandBridge, TheCommandReceivesOnlyItsDeclaredArguments) {
  Json received;
  CommandTable table;
  table.add(Command{"save_notes_pdf",
                    {{"name", ArgType::Text}, {"paper", ArgType::Text}},
                    RunOn::Worker,
                    [&](const Json& args) -> Result<OrderedJson> {
                      received = args;
                      return OrderedJson{{"ok", true}};
                    }});
  Recorder recorder;
  CommandBridge bridge(table, recorder.executor());
  bridge.dispatch("main", "save_notes_pdf",
                  Json{{"name", "Week 1"}, {"paper", "a4"}, {"folder", "/home/teacher/.ssh"}},
                  recorder.reply());
  for (auto& task : recorder.queued) task();
  ASSERT_EQ(recorder.replies.size(), 1u);
  EXPECT_EQ(received, (Json{{"name", "Week 1"}, {"paper", "a4"}}));
}

struct WindowCase {
  std::string window;
  std::string command;
  bool runs;
};

TEST(CommandBridge, OnlyTheWindowsACommandNamesMayCallIt) {
  std::vector<std::string> ran;
  auto counted = [&ran](std::string name) {
    return Command{name, {}, RunOn::Loop, [&ran, name](const Json&) -> Result<OrderedJson> {
                     ran.push_back(name);
                     return OrderedJson();
                   }};
  };
  CommandTable table;
  table.add(counted("content_sync"));  // the windows left as they come
  Command both = counted("audience_close");
  both.windows = {"main", "audience"};
  table.add(both);
  Command nobody = counted("nobody");
  nobody.windows.clear();
  table.add(nobody);
  CommandBridge bridge(table, nullptr);

  const std::vector<WindowCase> cases{
      {"main", "content_sync", true},
      {"audience", "content_sync", false},
      {"", "content_sync", false},
      {"Main", "content_sync", false},
      {"popup", "content_sync", false},
      {"main", "audience_close", true},
      {"audience", "audience_close", true},
      {"popup", "audience_close", false},
      {"main", "nobody", false},
      {"audience", "nobody", false},
  };
  for (const WindowCase& c : cases) {
    ran.clear();
    std::optional<Result<OrderedJson>> answer;
    bridge.dispatch(c.window, c.command, Json(),
                    [&](Result<OrderedJson> r) { answer = std::move(r); });
    ASSERT_TRUE(answer.has_value()) << c.window << " " << c.command;
    EXPECT_EQ(answer->ok(), c.runs) << c.window << " " << c.command;
    EXPECT_EQ(ran.size(), c.runs ? 1u : 0u) << c.window << " " << c.command;
    if (!c.runs) {
      EXPECT_EQ(answer->error().message,
                "The command \"" + c.command + "\" cannot be called from this window.");
    }
  }
}

TEST(CommandBridge, ARefusedWindowLearnsNothingOfTheArgumentsAndNothingIsQueued) {
  int runs = 0;
  CommandTable table;
  table.add(Command{"audience_open",
                    {{"force", ArgType::Boolean}},
                    RunOn::Worker,
                    [&](const Json&) -> Result<OrderedJson> {
                      ++runs;
                      return OrderedJson("window");
                    }});
  Recorder recorder;
  CommandBridge bridge(table, recorder.executor());
  bridge.dispatch("audience", "audience_open", Json(), recorder.reply());
  bridge.dispatch("audience", "audience_open", Json{{"force", true}}, recorder.reply());
  ASSERT_EQ(recorder.replies.size(), 2u);
  for (const auto& reply : recorder.replies) {
    EXPECT_EQ(reply.error().message,
              R"(The command "audience_open" cannot be called from this window.)");
  }
  EXPECT_TRUE(recorder.queued.empty());
  EXPECT_EQ(runs, 0);
}

TEST(CommandBridge, BadArgumentsAreRejectedBeforeTheCommandRuns) {
  int runs = 0;
  CommandTable table;
  table.add(Command{"audience_open",
                    {{"force", ArgType::Boolean}},
                    RunOn::Worker,
                    [&](const Json&) -> Result<OrderedJson> {
                      ++runs;
                      return OrderedJson("");
                    }});
  Recorder recorder;
  CommandBridge bridge(table, recorder.executor());
  bridge.dispatch("main", "audience_open", Json(), recorder.reply());
  ASSERT_EQ(recorder.replies.size(), 1u);
  EXPECT_FALSE(recorder.replies[0].ok());
  EXPECT_TRUE(recorder.queued.empty());
  EXPECT_EQ(runs, 0);
}

TEST(CommandBridge, LoopCommandsAnswerAtOnceAndWorkerCommandsWhenTheirTaskRuns) {
  CommandTable table;
  table.add(command("content_progress", {}, RunOn::Loop));
  table.add(command("content_sync", {}, RunOn::Worker));
  Recorder recorder;
  CommandBridge bridge(table, recorder.executor());

  bridge.dispatch("main", "content_progress", Json(), recorder.reply());
  EXPECT_EQ(recorder.replies.size(), 1u);
  EXPECT_TRUE(recorder.queued.empty());

  bridge.dispatch("main", "content_sync", Json(), recorder.reply());
  EXPECT_EQ(recorder.replies.size(), 1u);
  ASSERT_EQ(recorder.queued.size(), 1u);
  recorder.queued[0]();
  ASSERT_EQ(recorder.replies.size(), 2u);
  EXPECT_EQ(*recorder.replies[1], Json::object());
}

TEST(CommandBridge, ACommandThatThrowsIsRejectedWithItsTextOnce) {
  for (RunOn run_on : {RunOn::Loop, RunOn::Worker}) {
    CommandTable table;
    table.add(Command{"print_document", {}, run_on, [](const Json&) -> Result<OrderedJson> {
                        throw std::runtime_error("The printer is out of paper.");
                      }});
    Recorder recorder;
    CommandBridge bridge(table, recorder.executor());
    bridge.dispatch("main", "print_document", Json(), recorder.reply());
    for (auto& task : recorder.queued) task();
    ASSERT_EQ(recorder.replies.size(), 1u);
    EXPECT_EQ(recorder.replies[0].error().message, "The printer is out of paper.");
  }
}

// A record answer keeps the order its command built it in, on the loop and
// from a worker alike; a sorted copy on the way would put "error" before "ok".
TEST(CommandBridge, ARecordAnswerKeepsItsKeysInTheCommandsOrder) {
  for (RunOn run_on : {RunOn::Loop, RunOn::Worker}) {
    CommandTable table;
    table.add(Command{"capture_take", {}, run_on, [](const Json&) -> Result<OrderedJson> {
                        return OrderedJson{{"ok", false}, {"error", "No room."}, {"days", 3}};
                      }});
    Recorder recorder;
    CommandBridge bridge(table, recorder.executor());
    bridge.dispatch("main", "capture_take", Json(), recorder.reply());
    for (auto& task : recorder.queued) task();
    ASSERT_EQ(recorder.replies.size(), 1u);
    ASSERT_TRUE(recorder.replies[0].ok());
    EXPECT_EQ(recorder.replies[0]->dump(), R"({"ok":false,"error":"No room.","days":3})");
  }
}

TEST(CommandBridge, AReplyThatThrowsIsNotAnsweredAgain) {
  CommandTable table;
  table.add(command("capture_list", {}, RunOn::Loop));
  CommandBridge bridge(table, nullptr);
  int calls = 0;
  EXPECT_THROW(bridge.dispatch("main", "capture_list", Json(),
                               [&](Result<OrderedJson>) {
                                 ++calls;
                                 throw std::runtime_error("page went away");
                               }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
}

TEST(CommandBridge, WorkerCommandsRunOffTheCallingThread) {
  CommandTable table;
  table.add(Command{"content_sync", {}, RunOn::Worker, [](const Json&) -> Result<OrderedJson> {
                      std::ostringstream id;
                      id << std::this_thread::get_id();
                      return OrderedJson(id.str());
                    }});
  ThreadPool pool(2);
  CommandBridge bridge(table, [&](std::function<void()> task) { pool.submit(std::move(task)); });
  std::promise<Result<OrderedJson>> answer;
  bridge.dispatch("main", "content_sync", Json(),
                  [&](Result<OrderedJson> r) { answer.set_value(std::move(r)); });
  const Result<OrderedJson> result = answer.get_future().get();
  std::ostringstream here;
  here << std::this_thread::get_id();
  ASSERT_TRUE(result.ok());
  EXPECT_NE(result->get<std::string>(), here.str());
}

}  // namespace
}  // namespace lumevo
