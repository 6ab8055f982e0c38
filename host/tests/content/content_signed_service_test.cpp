// The real lumevo-service signing its lesson list with a key made by the
// minisign tool: the app accepts it with the matching public key, refuses it
// with any other, and minisign itself verifies what the service signed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "content/content_sync.h"
#include "service_process.h"
#include "test_support.h"

namespace lumevo {
namespace {

using testing::DeveloperKeys;
using testing::read_file;
using testing::ServiceProcess;
using testing::TempDir;
using testing::write_file;

// Sets up a fresh key pair folder, lesson folder, data folder and running service for the test
// that uses it, so a test may change files or restart the service without touching another test.
class SignedServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still runs; resetting the
    // empty optional there does nothing.
    if (!std::filesystem::exists(LUMEVO_SERVICE_BINARY))
      GTEST_SKIP() << "lumevo-service is not built yet";
    if (!DeveloperKeys::tool_installed()) GTEST_SKIP() << "minisign is not installed";
    ASSERT_TRUE(keys.make());
    write_file(lessons.path() / "subjects/fbo/decks/fbo-t1w1.js", "registerDeck('fbo-t1w1');");
    write_file(lessons.path() / "subjects/fbo/style.css", ".fbo{}");
    // The load lists name the script alone. The stylesheet is offered because it lies in the
    // folder, which is why the first test expects 2 downloads.
    write_file(lessons.path() / "manifest.json", R"({"version":"2024.1","load":{
        "index":[{"kind":"script","path":"subjects/fbo/decks/fbo-t1w1.js"}],"audience":[]}})");
    // The service is held in an optional because the keys and the lesson folder must be on disk
    // before the process starts.
    service.emplace(LUMEVO_SERVICE_BINARY, lessons.path(), keys.path() / "dev.key");
    ASSERT_FALSE(service->base().empty()) << "lumevo-service did not start with its signing key";
    store.open_in(data.path());
  }
  void TearDown() override { service.reset(); }

  int run(const std::string& command) const { return keys.run(command); }
  std::string key_line(const char* name) const { return keys.key_line(name); }

  DeveloperKeys keys;
  TempDir lessons;
  TempDir data;
  std::optional<ServiceProcess> service;
  ContentStore store;
};

TEST_F(SignedServiceTest, TheAppTakesTheListOnlyWithTheDevelopersKey) {
  ServiceClient client({service->base()});
  // The wrong key goes first, while the store is still empty, so has_lessons() staying false shows
  // that the refused list left nothing behind.
  LessonDownload other(store, client, ListTrust::with_key(key_line("other.pub")));
  EXPECT_EQ(other.sync(), (OrderedJson{{"ok", false}, {"error", kLessonDamaged}}));
  EXPECT_FALSE(store.has_lessons());

  LessonDownload developer(store, client, ListTrust::with_key(key_line("dev.pub")));
  EXPECT_EQ(developer.sync()["downloaded"], 2);
  EXPECT_EQ(store.read("subjects/fbo/style.css"), ".fbo{}");
}

TEST_F(SignedServiceTest, AFileNamedWithALineBreakIsLeftOutAndTheRestStillDownload) {
  // Signed as it stood, such a name made the app refuse the whole list.
  write_file(lessons.path() / "subjects/fbo/notes\nweek 2.js", "registerDeck('notes');");
  // Starting again makes the service build its list from a folder that already holds the odd name.
  service.reset();
  service.emplace(LUMEVO_SERVICE_BINARY, lessons.path(), keys.path() / "dev.key");
  ASSERT_FALSE(service->base().empty());
  ServiceClient client({service->base()});
  LessonDownload developer(store, client, ListTrust::with_key(key_line("dev.pub")));
  const OrderedJson answer = developer.sync();
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  // Three lesson files are on disk, but the list holds 2: the name with the line break is missing
  // and the other two remain.
  EXPECT_EQ(answer["files"], 2);
  EXPECT_EQ(store.read("subjects/fbo/decks/fbo-t1w1.js"), "registerDeck('fbo-t1w1');");
}

TEST_F(SignedServiceTest, MinisignVerifiesTheServicesSignature) {
  ServiceClient client({service->base()});
  // Asks the service directly instead of through LessonDownload, because the signature itself is
  // needed for minisign to judge.
  ServiceAnswer answer = client.call("content", Json::object());
  ASSERT_EQ(answer.status, 200);
  ASSERT_TRUE(answer.value.contains("signature"));
  const Json& list = answer.value;
  // The signed text is rebuilt from the fields of the answer, so minisign accepts it only if it
  // matches byte for byte what the service signed.
  write_file(keys.path() / "list.txt",
             *signed_list_message(list["version"], list["date"], list["load"],
                                  listed_files(list["files"])));
  // Without a signature name on the command line, minisign looks for the message's name plus
  // .minisig.
  write_file(keys.path() / "list.txt.minisig", answer.value["signature"].get<std::string>());
  EXPECT_EQ(run("minisign -Vm list.txt -p dev.pub >/dev/null"), 0);
  // The counter-check: the same files must fail with another key, so the 0 above is not an answer
  // minisign gives to any key.
  EXPECT_NE(run("minisign -Vm list.txt -p other.pub >/dev/null 2>&1"), 0);
}

TEST_F(SignedServiceTest, AKeyWithAPasswordIsRefusedWithAWayOut) {
  // minisign's own encrypted form of a key (its KDF field set to scrypt).
  auto text = *read_file(keys.path() / "dev.key");
  // The key data starts after the comment line. Were there no line break, npos + 1 would wrap to 0
  // and the assertion below would stop the test.
  auto line = text.find('\n') + 1;
  // Eight base64 characters stand for exactly six bytes, so swapping eight for eight leaves the
  // rest of the line aligned.
  ASSERT_EQ(text.substr(line, 8), "RWQAAEIy");
  text.replace(line, 8, "RWRTY0Iy");
  write_file(keys.path() / "locked.key", text);
  const std::string command = std::string(LUMEVO_SERVICE_BINARY) + " --lessons " +
                              lessons.path().string() + " --port 0 --sign-key " +
                              (keys.path() / "locked.key").string() + " > " +
                              (keys.path() / "out.txt").string() + " 2>&1";
  // system() waits for the command to end, so a service that accepted the key and kept running
  // would hold the test here.
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
  const auto out = read_file(keys.path() / "out.txt").value_or("");
  // Failing is not enough: the output must also name the command that makes a key without a
  // password.
  EXPECT_NE(out.find("minisign -G -W"), std::string::npos) << out;
  EXPECT_EQ(out.find("listening on"), std::string::npos) << out;
}

}  // namespace
}  // namespace lumevo
