/*
 * Runs the record commands as a page would: a name is looked up in the table, the JSON arguments
 * are converted by type, and the command answers with JSON. A refusal by a command is still an
 * answer, with an error text in it, while a wrongly typed argument fails earlier, in the
 * conversion.
 */
#include "records/records_commands.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace lumevo::records {
namespace {

namespace fs = std::filesystem;
using lumevo::testing::TempDir;

// Members are destroyed in reverse order, so the table and the store go before the folder they
// use. The captures callback holds this, so an object must stay where it was built.
struct Commands {
  TempDir dir;
  std::shared_ptr<RecordStore> store = std::make_shared<RecordStore>();
  CommandTable table;
  Commands() {
    EXPECT_TRUE(store->open(dir.path()));
    add_records_commands(table, {store, [this] { return dir.path() / "captures"; }});
  }
  OrderedJson call(const std::string& name, const Json& record) {
    const Command* command = table.find(name);
    EXPECT_NE(command, nullptr);
    auto args = convert_arguments(*command, record);
    EXPECT_TRUE(args) << args.error().message;
    auto answer = command->fn(*args);
    EXPECT_TRUE(answer);
    return *answer;
  }
};

TEST(RecordsCommands, AWriteAnswersSavedAndTheNextReadFindsTheTextAsGiven) {
  Commands c;
  // The page's JSON text is kept byte for byte, spacing and key order included.
  const std::string text = R"({ "b": 1, "a": [ 2 ] })";
  auto saved = c.call("records_write", {{"key", "lumevo.view"}, {"value", text}});
  EXPECT_EQ(saved["ok"], true);
  EXPECT_TRUE(saved["saved"].is_string());
  auto read = c.call("records_read", Json::object());
  EXPECT_EQ(read["records"]["lumevo.view"], text);
  EXPECT_FALSE(read.contains("next"));
  EXPECT_EQ(c.call("records_delete", {{"key", "lumevo.view"}})["deleted"], true);
  EXPECT_EQ(c.call("records_delete", {{"key", "lumevo.view"}})["deleted"], false);
  auto refused = c.call("records_write", {{"key", "lumevo.view"}, {"value", "{"}});
  // Comparing the whole answer also rules out extra fields.
  EXPECT_EQ(refused, (OrderedJson{{"ok", false}, {"error", std::string(kBadValue)}}));
}

TEST(RecordsCommands, ABadlyTypedArgumentIsRefusedBeforeTheStoreIsAsked) {
  Commands c;
  const Command* write = c.table.find("records_write");
  ASSERT_NE(write, nullptr);
  // A page that forgot JSON.stringify sends a record, not its text.
  EXPECT_FALSE(convert_arguments(*write, {{"key", "lumevo.view"}, {"value", {{"a", 1}}}}));
  EXPECT_FALSE(convert_arguments(*write, {{"key", 7}, {"value", "1"}}));
}

TEST(RecordsCommands, ABackupNeverReplacesAFileThatIsNotOne) {
  Commands c;
  const fs::path own = c.dir.write("notes.txt", "the teacher's own file");
  auto refused = c.call("records_backup", {{"path", own.string()}});
  EXPECT_EQ(refused["error"], std::string(kNotReplaced));
  // The text is 22 bytes long, so a file of that size shows the refused backup was not written
  // over it.
  EXPECT_EQ(fs::file_size(own), 22u);
  EXPECT_EQ(c.call("records_backup", {{"path", "relative.lumevo-backup"}})["error"],
            std::string(kBadPath));

  const std::string file = (c.dir.path() / "mine.lumevo-backup").string();
  EXPECT_EQ(c.call("records_backup", {{"path", file}})["ok"], true);
  // A backup of ours may be replaced by a newer one.
  EXPECT_EQ(c.call("records_backup", {{"path", file}})["ok"], true);
  // No record was written in this test, hence a backup that counts 0.
  auto checked = c.call("records_restore_check", {{"path", file}});
  EXPECT_EQ(checked["ok"], true);
  EXPECT_EQ(checked["backup"]["records"], 0);
}

}  // namespace
}  // namespace lumevo::records
