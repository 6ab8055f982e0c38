// The lesson list's signature: the download stores nothing from a list that
// does not verify against the app's key.
#include "content/file_list.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

#include "content/content_sync.h"
#include "fake_service.h"

namespace lumevo {
namespace {

using testing::FakeService;
using testing::TempDir;

// Two keys made for these tests with libsodium, in minisign's form.
minisign::SecretKey make_key(std::uint8_t id) {
  minisign::SecretKey key;
  key.id.fill(id);
  std::array<std::uint8_t, 32> pub{};
  crypto_sign_keypair(pub.data(), key.key.data());
  return key;
}

std::string key_line(const minisign::SecretKey& key) {
  auto pub = minisign::public_key_of(key);
  std::array<std::uint8_t, 42> bytes{'E', 'd'};
  std::copy(pub.id.begin(), pub.id.end(), bytes.begin() + 2);
  std::copy(pub.key.begin(), pub.key.end(), bytes.begin() + 10);
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

TEST(FileList, TheSignedTextIsOneLinePerFileInListOrder) {
  const std::vector<ListedFile> files{{"subjects/b.js", "bb", 12}, {"subjects/a.js", "aa", 0}};
  EXPECT_EQ(file_list_message(files), "bb 12 subjects/b.js\naa 0 subjects/a.js\n");
  // A line break inside a path would let one list read as another.
  EXPECT_FALSE(file_list_message({{"subjects/a.js\naa 1 subjects/b.js", "cc", 1}}));
}

TEST(FileList, TheWholeListsTextCoversItsVersionDateAndLoadLists) {
  const std::vector<ListedFile> files{{"subjects/a.js", "aa", 1}};
  const Json load{{"index", Json::array({{{"kind", "script"}, {"path", "subjects/a.js"}}})},
                  {"audience", Json::array()}};
  const auto text = signed_list_message("v1", "2026-06-01T00:00:00Z", load, files);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "lumevo lesson list 2\n"
            R"({"date":"2026-06-01T00:00:00Z","load":{"audience":[],"index":[{"kind":"script",)"
            R"("path":"subjects/a.js"}]},"version":"v1"})"
            "\naa 1 subjects/a.js\n");
  Json other_load = load;
  other_load["audience"] = load["index"];
  EXPECT_NE(signed_list_message("v2", "2026-06-01T00:00:00Z", load, files), text);
  EXPECT_NE(signed_list_message("v1", "2026-06-02T00:00:00Z", load, files), text);
  EXPECT_NE(signed_list_message("v1", "2026-06-01T00:00:00Z", other_load, files), text);

  struct Case {
    const char* date;
    bool ok;
  };
  const Case dates[] = {{"2026-06-01T00:00:00Z", true},  {"2026-06-01T00:00:00", false},
                        {"2026-06-01 00:00:00Z", false}, {"2026-6-01T00:00:00Z", false},
                        {"", false},                     {"2026-06-01T00:00:00+08", false}};
  for (const auto& c : dates) EXPECT_EQ(is_list_date(c.date), c.ok) << c.date;
}

TEST(FileList, WithoutAKeyOnlyAServiceOnThisComputerIsTrustedUnsigned) {
  const ListTrust none;
  EXPECT_TRUE(check_file_list(none, Json(), {}, "http://127.0.0.1:8080"));
  EXPECT_TRUE(check_file_list(none, Json(), {}, "http://localhost"));
  EXPECT_FALSE(check_file_list(none, Json(), {}, "https://content.lumevo.orvanta.ph"));
  ListTrust broken = ListTrust::with_key("not a key");
  EXPECT_TRUE(broken.key_broken);
  EXPECT_FALSE(check_file_list(broken, Json(), {}, "http://127.0.0.1:8080"));
}

class SignedListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    developer = make_key(1);
    service.files = {{"subjects/fbo/a.js", {"alpha"}}, {"subjects/fbo/b.css", {"bravo!"}}};
    service.sign_key = developer;
    store.open_in(dir.path());
  }
  Json sync() {
    LessonDownload download(store, client, ListTrust::with_key(key_line(developer)));
    return download.sync();
  }

  minisign::SecretKey developer;
  TempDir dir;
  ContentStore store;
  FakeService service;
  ServiceClient client{std::vector<std::string>{service.base()}};
};

TEST_F(SignedListTest, AListSignedByTheDevelopersKeyIsStored) {
  EXPECT_EQ(sync()["downloaded"], 2);
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha");
}

// Whatever is wrong with the signature, nothing is asked for, nothing written.
TEST_F(SignedListTest, AListThatDoesNotVerifyIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::function<void(FakeService&)> change;
  };
  const Case cases[] = {
      {"no signature", [](FakeService& s) { s.sign_key.reset(); }},
      {"signed by another key", [](FakeService& s) { s.sign_key = make_key(1); }},
      {"a file swapped after signing",
       [](FakeService& s) {
         Json list = s.list_json();
         s.files["subjects/fbo/a.js"].bytes = "evil";
         list["files"][0]["sha256"] = sha256_hex("evil");
         s.list_body = list.dump();
       }},
      {"a size changed after signing",
       [](FakeService& s) {
         Json list = s.list_json();
         list["files"][1]["size"] = 7;
         s.list_body = list.dump();
       }},
      {"a file added after signing",
       [](FakeService& s) {
         Json list = s.list_json();
         s.files["subjects/fbo/c.js"] = {"c"};
         list["files"].push_back(
             {{"path", "subjects/fbo/c.js"}, {"sha256", sha256_hex("c")}, {"size", 1}});
         s.list_body = list.dump();
       }},
      {"the version changed after signing",
       [](FakeService& s) {
         Json list = s.list_json();
         list["version"] = "v9";
         s.list_body = list.dump();
       }},
      {"no date", [](FakeService& s) { s.date.clear(); }},
      {"the signature is not text",
       [](FakeService& s) {
         Json list = s.list_json();
         list["signature"] = Json::object();
         s.list_body = list.dump();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService faulty;
    faulty.files = service.files;
    faulty.sign_key = developer;
    c.change(faulty);
    ServiceClient faulty_client({faulty.base()});
    LessonDownload download(store, faulty_client, ListTrust::with_key(key_line(developer)));
    EXPECT_EQ(download.sync(), (OrderedJson{{"ok", false}, {"error", kLessonDamaged}}));
    EXPECT_TRUE(faulty.requests().empty());
    EXPECT_FALSE(store.has_lessons());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "content"));
  }
}

TEST_F(SignedListTest, TheKeyComesFromTheEnvironmentForTests) {
  ::setenv("LUMEVO_CONTENT_PUBKEY", key_line(make_key(2)).c_str(), 1);
  LessonDownload download(store, client);
  ::unsetenv("LUMEVO_CONTENT_PUBKEY");
  EXPECT_EQ(download.sync(), (OrderedJson{{"ok", false}, {"error", kLessonDamaged}}));
}

}  // namespace
}  // namespace lumevo
