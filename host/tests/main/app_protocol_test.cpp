#include "main/app_protocol.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "core/sha256.h"
#include "content/content_store.h"
#include "temp_dir.h"
#include "test_assets.h"

namespace lumevo {
namespace {

using testing::TestAssets;

constexpr const char* kOrigin = "https://lumevo.localhost";
constexpr std::string_view kHeading =
    "// The lessons on this computer, loaded in order (made by the app's core).\n";

// The content store as the protocol sees it, recording every key it is asked.
class FakeLessons : public LessonSource {
 public:
  std::map<std::string, std::string, std::less<>> files;
  mutable std::vector<std::string> asked;

  std::optional<std::string> read(std::string_view key) const override {
    asked.emplace_back(key);
    auto it = files.find(key);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  std::string script(std::string_view list) const override {
    return "// lessons for " + std::string(list) + "\n";
  }
};

const std::map<std::string, std::string> kFrontEnd{
    {"/index.html", "<!doctype html><title>index</title>"},
    {"/launch.html", "<!doctype html><title>launch</title>"},
    {"/help/index.html", "<!doctype html><title>help</title>"},
    {"/js/app.js", "const App = {};\n"},
    {"/css/app.css", "body { margin: 0 }\n"},
    {"/img/caf\xC3\xA9.png", "\x89PNG\r\n\x1a\n...."},
};

webview::Request get_request(std::string path) {
  return webview::Request{std::string(kOrigin) + path, path, {}};
}

std::optional<std::string> header_of(const webview::Response& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

struct Resolution {
  std::string path;
  std::string served;  // the front-end file whose bytes come back
};

TEST(AppProtocol, ResolvesEveryPathThroughItsFallbacks) {
  TestAssets assets(kFrontEnd);
  AppProtocol protocol(assets.table(), nullptr, kOrigin);
  const std::vector<Resolution> cases{
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/launch", "/launch.html"},
      {"/launch/", "/launch.html"},
      {"/launch.html", "/launch.html"},
      {"/help", "/help/index.html"},
      {"/help/", "/help/index.html"},
      {"/js/app.js", "/js/app.js"},
      {"/%6As/app%2Ejs", "/js/app.js"},
      {"/js/app.js?v=2", "/js/app.js"},
      {"/img/caf%C3%A9.png", "/img/caf\xC3\xA9.png"},
      {"/nowhere/at/all", "/index.html"},
      {"/css/missing.css", "/index.html"},
      {"/%FF%FE", "/index.html"},
  };
  for (const Resolution& c : cases) {
    const webview::Response response = protocol.handle(get_request(c.path));
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.body, kFrontEnd.at(c.served)) << c.path;
  }
}

TEST(AppProtocol, GivesThePagesTheRunningVersionAsAString) {
  TestAssets assets(kFrontEnd);
  const std::vector<std::pair<std::string, std::string>> cases{
      {"0.5.9", "export const LUMEVO_VERSION = \"0.5.9\";\n"},
      // A hand-edited VERSION file stays text in the page.
      {"1\";alert(1);//</script>", "export const LUMEVO_VERSION = \"1\\\";alert(1);//</script>\";\n"},
  };
  for (const auto& [version, script] : cases) {
    AppProtocol protocol(assets.table(), nullptr, kOrigin, version);
    const webview::Response response = protocol.handle(get_request("/app-version.js"));
    EXPECT_EQ(response.status, 200) << version;
    EXPECT_EQ(response.body, script) << version;
    EXPECT_EQ(response.content_type, "text/javascript") << version;
  }
}

TEST(AppProtocol, NothingAtAllIsNotFound) {
  TestAssets assets({{"/js/app.js", "const App = {};\n"}});
  AppProtocol protocol(assets.table(), nullptr, kOrigin);
  const webview::Response response = protocol.handle(get_request("/launch"));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(header_of(response, "Access-Control-Allow-Origin"), kOrigin);
  EXPECT_EQ(header_of(response, "Cache-Control"), "no-cache");
}

// What the policy allows is shown with a real page under it, end to end
// (tests/e2e/host.test.js); here every answer must carry it.
const std::string kPolicy = content_security_policy();

TEST(AppProtocol, PagesAreServedAsPages) {
  TestAssets assets(kFrontEnd);
  AppProtocol protocol(assets.table(), nullptr, kOrigin);
  for (const char* page : {"/", "/launch", "/help/", "/no/such/place.css"}) {
    const webview::Response response = protocol.handle(get_request(page));
    EXPECT_EQ(response.content_type, "text/html") << page;
  }
}

struct AnswerCase {
  std::string path;
  std::string range;  // empty: none
  int status;
};

TEST(AppProtocol, EveryAnswerCarriesThePolicyNosniffTheAppOriginAndNoCaching) {
  TestAssets assets(kFrontEnd);
  FakeLessons lessons;
  lessons.files["subjects/fbo/media/tour.mp4"] =
      std::string("\0\0\0\x18", 4) + "ftypisom" + std::string(100, 'v');
  AppProtocol protocol(assets.table(), &lessons, kOrigin);
  TestAssets nothing({{"/js/app.js", "const App = {};\n"}});
  AppProtocol empty(nothing.table(), nullptr, kOrigin);

  const std::vector<AnswerCase> cases{
      {"/", "", 200},
      {"/js/app.js", "", 200},
      {"/css/app.css", "", 200},
      {"/content-index.js", "", 200},
      {"/content-audience.js", "", 200},
      {"/subjects/a/b.js", "", 200},
      {"/subjects/fbo/media/tour.mp4", "bytes=0-9", 206},
      {"/subjects/fbo/media/tour.mp4", "bytes=-5", 206},
      {"/subjects/fbo/media/tour.mp4", "bytes=999-", 416},
  };
  std::vector<std::pair<webview::Response, std::string>> answers;
  for (const AnswerCase& c : cases) {
    webview::Request request = get_request(c.path);
    if (!c.range.empty()) request.headers.emplace_back("Range", c.range);
    answers.emplace_back(protocol.handle(request), c.path + " " + c.range);
    EXPECT_EQ(answers.back().first.status, c.status) << answers.back().second;
  }
  answers.emplace_back(empty.handle(get_request("/launch")), "not found");
  EXPECT_EQ(answers.back().first.status, 404);

  for (const auto& [response, what] : answers) {
    EXPECT_EQ(header_of(response, "Content-Security-Policy"), kPolicy) << what;
    EXPECT_EQ(header_of(response, "X-Content-Type-Options"), "nosniff") << what;
    EXPECT_EQ(header_of(response, "Access-Control-Allow-Origin"), kOrigin) << what;
    EXPECT_EQ(header_of(response, "Cache-Control"), "no-cache") << what;
    EXPECT_FALSE(response.content_type.empty()) << what;
  }
}

TEST(AppProtocol, ALessonFileOfAnUnknownKindIsSentAsBytesNeverAsAPage) {
  TestAssets assets(kFrontEnd);
  FakeLessons lessons;
  const std::string markup = "<!doctype html><script>steal()</script>";
  lessons.files["subjects/fbo/docs/handout.xyz"] = markup;
  lessons.files["subjects/fbo/docs/README"] = markup;
  AppProtocol protocol(assets.table(), &lessons, kOrigin);
  for (const char* path : {"/subjects/fbo/docs/handout.xyz", "/subjects/fbo/docs/README"}) {
    const webview::Response response = protocol.handle(get_request(path));
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.body, markup) << path;
    EXPECT_EQ(response.content_type, "application/octet-stream") << path;
  }
}

TEST(AppProtocol, AMissingLessonScriptIsTheStubScript) {
  TestAssets assets(kFrontEnd);
  FakeLessons lessons;
  AppProtocol protocol(assets.table(), &lessons, kOrigin);
  const webview::Response response = protocol.handle(get_request("/subjects/fbo/decks/t1w1.js"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "// This lesson is not downloaded yet.\n");
  EXPECT_EQ(response.body.size(), 38u);
  EXPECT_EQ(response.content_type, "text/javascript");
}

TEST(AppProtocol, AMissingLessonPictureFallsBackLikeAnyOtherPath) {
  TestAssets assets(kFrontEnd);
  FakeLessons lessons;
  AppProtocol protocol(assets.table(), &lessons, kOrigin);
  const webview::Response response =
      protocol.handle(get_request("/subjects/fbo/pictures/table.webp"));
  EXPECT_EQ(response.body, kFrontEnd.at("/index.html"));
  EXPECT_EQ(lessons.asked,
            (std::vector<std::string>{"subjects/fbo/pictures/table.webp",
                                      "subjects/fbo/pictures/table.webp.html",
                                      "subjects/fbo/pictures/table.webp/index.html"}));
}

TEST(AppProtocol, LessonFilesComeFromTheStoreAndFrontEndFilesFromTheTable) {
  // The table holds a decoy under "subjects/": it must never be served.
  std::map<std::string, std::string> files = kFrontEnd;
  files["/subjects/fbo/decks/t1w1.js"] = "decoy from the table";
  TestAssets assets(files);
  FakeLessons lessons;
  lessons.files["subjects/fbo/decks/t1w2.js"] = "registerDeck({});\n";
  lessons.files["js/app.js"] = "decoy from the store";
  AppProtocol protocol(assets.table(), &lessons, kOrigin);

  EXPECT_EQ(protocol.get("js/app.js"), kFrontEnd.at("/js/app.js"));
  EXPECT_EQ(protocol.get("/css/app.css"), kFrontEnd.at("/css/app.css"));
  EXPECT_TRUE(lessons.asked.empty());

  EXPECT_EQ(protocol.get("subjects/fbo/decks/t1w2.js"), "registerDeck({});\n");
  EXPECT_EQ(protocol.get("/subjects/fbo/decks/t1w1.js"), kMissingLessonStub);
  EXPECT_EQ(protocol.get("subjects/fbo/lessons/content/notes.json"), std::nullopt);
}

TEST(AppProtocol, DotDotInALessonKeyReachesTheStoreAsPlainText) {
  TestAssets assets(kFrontEnd);
  FakeLessons lessons;
  AppProtocol protocol(assets.table(), &lessons, kOrigin);
  const webview::Response response =
      protocol.handle(get_request("/subjects/%2E%2E/%2e%2e/etc/passwd.js"));
  EXPECT_EQ(response.body, kMissingLessonStub);
  ASSERT_FALSE(lessons.asked.empty());
  EXPECT_EQ(lessons.asked.front(), "subjects/../../etc/passwd.js");
}

TEST(AppProtocol, GeneratedScriptsComeFromTheStoreOrAreTheHeadingAlone) {
  TestAssets assets(kFrontEnd);
  AppProtocol without_store(assets.table(), nullptr, kOrigin);
  EXPECT_EQ(without_store.get("content-index.js"), kHeading);
  EXPECT_EQ(without_store.get("/content-audience.js"), kHeading);
  EXPECT_EQ(kHeading.size(), 75u);
  EXPECT_EQ(without_store.get("subjects/fbo/pictures/a.webp"), std::nullopt);

  FakeLessons lessons;
  AppProtocol with_store(assets.table(), &lessons, kOrigin);
  EXPECT_EQ(with_store.get("content-index.js"), "// lessons for index\n");
  EXPECT_EQ(with_store.get("content-audience.js"), "// lessons for audience\n");
  EXPECT_EQ(with_store.handle(get_request("/content-index.js")).content_type, "text/javascript");
}

struct RangeCase {
  std::string range;
  int status;
  std::string body;
  std::optional<std::string> content_range;
};

TEST(AppProtocol, AnswersByteRangesForStreamingMedia) {
  TestAssets assets({{"/index.html", "<p>"}, {"/sounds/a.txt", "0123456789"}});
  AppProtocol protocol(assets.table(), nullptr, kOrigin);
  const std::vector<RangeCase> cases{
      {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
      {"bytes=5-", 206, "56789", "bytes 5-9/10"},
      {"bytes=-3", 206, "789", "bytes 7-9/10"},
      {"bytes=-30", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=-0", 416, "", "bytes */10"},
      {"bytes=8-100", 206, "89", "bytes 8-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
      {"bytes=0-1,4-5", 200, "0123456789", std::nullopt},
      {"bytes=4-2", 200, "0123456789", std::nullopt},
      {"items=0-1", 200, "0123456789", std::nullopt},
      {"bytes=x-1", 200, "0123456789", std::nullopt},
  };
  for (const RangeCase& c : cases) {
    webview::Request request = get_request("/sounds/a.txt");
    request.headers.emplace_back("range", c.range);
    const webview::Response response = protocol.handle(request);
    EXPECT_EQ(response.status, c.status) << c.range;
    EXPECT_EQ(response.body, c.body) << c.range;
    EXPECT_EQ(header_of(response, "Content-Range"), c.content_range) << c.range;
    EXPECT_EQ(response.content_type, "text/plain") << c.range;
  }
}

TEST(AppProtocol, AnOpenRangeOfALargeFileComesInPiecesTheBrowserCanTake) {
  TestAssets assets({{"/index.html", "<p>"}});
  FakeLessons lessons;
  const std::size_t size = 20u * 1024 * 1024;
  lessons.files["subjects/fbo/media/tour.mp4"] = std::string(size, 'v');
  AppProtocol protocol(assets.table(), &lessons, kOrigin);

  std::size_t received = 0;
  int pieces = 0;
  while (received < size) {
    webview::Request request = get_request("/subjects/fbo/media/tour.mp4");
    request.headers.emplace_back("Range", "bytes=" + std::to_string(received) + "-");
    const webview::Response response = protocol.handle(request);
    ASSERT_EQ(response.status, 206);
    ASSERT_FALSE(response.body.empty());
    ASSERT_LE(response.body.size(), 8u * 1024 * 1024);
    received += response.body.size();
    ++pieces;
  }
  EXPECT_EQ(received, size);
  EXPECT_EQ(pieces, 3);
}

TEST(AppProtocol, ASuffixRangeIsCutLikeAnyOther) {
  TestAssets assets({{"/index.html", "<p>"}});
  FakeLessons lessons;
  const std::size_t size = 20u * 1024 * 1024;
  std::string video(size, 'v');
  for (std::size_t i = 0; i < size; i += 4096) video[i] = static_cast<char>('a' + (i / 4096) % 26);
  lessons.files["subjects/fbo/media/tour.mp4"] = video;
  AppProtocol protocol(assets.table(), &lessons, kOrigin);

  const std::size_t cap = 8u * 1024 * 1024;
  const std::vector<RangeCase> cases{
      {"bytes=-12000000", 206, video.substr(size - 12000000, cap),
       "bytes 8971520-17360127/20971520"},
      {"bytes=-" + std::to_string(size), 206, video.substr(0, cap), "bytes 0-8388607/20971520"},
      {"bytes=-100", 206, video.substr(size - 100), "bytes 20971420-20971519/20971520"},
  };
  for (const RangeCase& c : cases) {
    webview::Request request = get_request("/subjects/fbo/media/tour.mp4");
    request.headers.emplace_back("Range", c.range);
    const webview::Response response = protocol.handle(request);
    EXPECT_EQ(response.status, c.status) << c.range;
    EXPECT_EQ(response.body.size(), c.body.size()) << c.range;
    EXPECT_TRUE(response.body == c.body) << c.range;
    EXPECT_EQ(header_of(response, "Content-Range"), c.content_range) << c.range;
  }
}

// A store whose files are read in parts, recording every part read.
class PartReadLessons : public FakeLessons {
 public:
  struct Read {
    std::uint64_t offset;
    std::size_t length;
  };
  mutable std::vector<Read> reads;

  class File : public LessonFile {
   public:
    File(const PartReadLessons& owner, std::string bytes)
        : owner_(owner), bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<std::string> read(std::uint64_t offset, std::size_t length) const override {
      owner_.reads.push_back({offset, length});
      if (offset >= bytes_.size()) return std::string();
      return bytes_.substr(offset, length);
    }

   private:
    const PartReadLessons& owner_;
    std::string bytes_;
  };

  std::unique_ptr<LessonFile> open_file(std::string_view key) const override {
    auto it = files.find(key);
    if (it == files.end()) return nullptr;
    return std::make_unique<File>(*this, it->second);
  }
};

TEST(AppProtocol, ARangeReadsOnlyItsOwnPartOfTheFile) {
  TestAssets assets({{"/index.html", "<p>"}});
  PartReadLessons lessons;
  const std::size_t size = 20u * 1024 * 1024;
  lessons.files["subjects/fbo/media/tour.mp4"] =
      std::string("\0\0\0\x18", 4) + "ftypisom" + std::string(size - 12, 'v');
  AppProtocol protocol(assets.table(), &lessons, kOrigin);

  for (const std::string range : {"bytes=10000000-10000099", "bytes=-100", "bytes=20000000-"}) {
    lessons.reads.clear();
    webview::Request request = get_request("/subjects/fbo/media/tour.mp4");
    request.headers.emplace_back("Range", range);
    const webview::Response response = protocol.handle(request);
    ASSERT_EQ(response.status, 206) << range;
    EXPECT_EQ(response.content_type, "video/mp4") << range;
    std::size_t read = 0;
    for (const auto& part : lessons.reads) read += part.length;
    EXPECT_LE(read, response.body.size() + 512) << range;
    EXPECT_TRUE(lessons.asked.empty()) << "the whole file was read for " << range;
  }
}

// A content store on disk in a folder of its own, removed afterwards.
class StoreOnDisk {
 public:
  explicit StoreOnDisk(const std::map<std::string, std::string>& files) {
    std::filesystem::create_directories(dir_ / "content" / "files");
    Json listed = Json::object();
    for (const auto& [key, bytes] : files) {
      const std::string digest = sha256_hex(bytes);
      std::ofstream(dir_ / "content" / "files" / ContentStore::file_name_for(digest),
                    std::ios::binary)
          << bytes;
      listed[key] = digest;
      digests_[key] = digest;
    }
    const Json index{{"version", "v1"},
                     {"files", listed},
                     {"load", {{"index", Json::array()}, {"audience", Json::array()}}}};
    std::ofstream(dir_ / "content" / "index.json") << index.dump();
    store.open_in(dir_);
  }
  std::filesystem::path file_of(const std::string& key) const {
    return dir_ / "content" / "files" / ContentStore::file_name_for(digests_.at(key));
  }

  ContentStore store;

 private:
  testing::TempDir temp_{"lumevo-protocol"};
  const std::filesystem::path& dir_ = temp_.path();
  std::map<std::string, std::string> digests_;
};

TEST(AppProtocol, RangesOfAStoredLessonFileComeFromTheFileOnDisk) {
  std::string sound = "ID3\x04" + std::string(4000, 'a');
  for (std::size_t i = 4; i < sound.size(); ++i) sound[i] ^= static_cast<char>(i % 7 == 0);
  StoreOnDisk disk({{"subjects/fbo/sounds/bell.mp3", sound}});
  TestAssets assets({{"/index.html", "<p>"}});
  AppProtocol protocol(assets.table(), &disk.store, kOrigin);

  const std::vector<RangeCase> cases{
      {"", 200, sound, std::nullopt},
      {"bytes=0-99", 206, sound.substr(0, 100), "bytes 0-99/4004"},
      {"bytes=3000-", 206, sound.substr(3000), "bytes 3000-4003/4004"},
      {"bytes=-4", 206, sound.substr(4000), "bytes 4000-4003/4004"},
      {"bytes=4004-", 416, "", "bytes */4004"},
  };
  for (const RangeCase& c : cases) {
    webview::Request request = get_request("/subjects/fbo/sounds/bell.mp3");
    if (!c.range.empty()) request.headers.emplace_back("Range", c.range);
    const webview::Response response = protocol.handle(request);
    EXPECT_EQ(response.status, c.status) << c.range;
    EXPECT_TRUE(response.body == c.body) << c.range;
    EXPECT_EQ(header_of(response, "Content-Range"), c.content_range) << c.range;
    EXPECT_EQ(response.content_type, "audio/mpeg") << c.range;
  }

  // Opened once, the file stays the one opened when a download renames a new
  // one over it.
  const std::unique_ptr<LessonFile> held = disk.store.open_file("subjects/fbo/sounds/bell.mp3");
  ASSERT_NE(held, nullptr);
  const auto replacement = disk.file_of("subjects/fbo/sounds/bell.mp3").string() + ".new";
  std::ofstream(replacement, std::ios::binary) << "short";
  std::filesystem::rename(replacement, disk.file_of("subjects/fbo/sounds/bell.mp3"));
  EXPECT_EQ(held->size(), sound.size());
  EXPECT_EQ(held->read(3990, 100), sound.substr(3990));

  EXPECT_EQ(disk.store.open_file("subjects/fbo/sounds/other.mp3"), nullptr);
  std::filesystem::remove(disk.file_of("subjects/fbo/sounds/bell.mp3"));
  EXPECT_EQ(disk.store.open_file("subjects/fbo/sounds/bell.mp3"), nullptr);
}

}  // namespace
}  // namespace lumevo
