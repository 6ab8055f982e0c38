#include "capture/capture_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base64.h"
#include "temp_dir.h"
#include "webp_fixture.h"

namespace lumevo::capture {
namespace {

namespace fs = std::filesystem;
using lumevo::testing::TempDir;
using lumevo::testing::webp;
using lumevo::testing::WebpKind;
using namespace std::chrono;

// A stand-in main window: answers each screenshot with the next picture of a
// list and keeps the parameters asked.
struct FakePage {
  std::vector<Result<Json>> answers;
  std::vector<Json> asked;
  Json size = Json::array({1440, 900});
  PageCall call() {
    return [this](const std::string& method, const Json& params, milliseconds) -> Result<Json> {
      if (method == "Runtime.evaluate") return Json{{"result", {{"value", size}}}};
      asked.push_back(params);
      if (answers.empty()) return make_error("no more pictures");
      Result<Json> next = answers.front();
      answers.erase(answers.begin());
      return next;
    };
  }
};

Json picture_answer(std::size_t bytes, std::uint32_t w = 1440, std::uint32_t h = 900) {
  return Json{{"data", base64_encode(webp(WebpKind::Lossy, w, h, bytes))}};
}

class CaptureCommands : public ::testing::Test {
 protected:
  CaptureCommands() {
    store->set_folder(dir.path() / "captures");
    services.store = store;
    services.now = [this] { return now; };
  }

  OrderedJson run(const std::string& name, const Json& args = Json::object()) {
    const Command* c = table().find(name);
    auto answer = c->fn(args);
    EXPECT_TRUE(answer);
    return *answer;
  }
  const CommandTable& table() {
    if (!table_) {
      table_.emplace();
      services.main_page = page.call();
      add_capture_commands(*table_, services);
    }
    return *table_;
  }
  std::string take_one(Json args = Json::object()) {
    page.answers.push_back(picture_answer(200));
    auto answer = run("capture_take", args);
    EXPECT_TRUE(answer["ok"]) << answer.dump();
    return answer["capture"]["id"];
  }

  TempDir dir{"lumevo-capture"};
  std::shared_ptr<CaptureStore> store = std::make_shared<CaptureStore>();
  FakePage page;
  CaptureServices services;
  Clock::time_point now = Clock::now();
  std::optional<CommandTable> table_;
};

TEST_F(CaptureCommands, TakesTheVisiblePageAtFullScaleWithoutAClip) {
  page.answers.push_back(picture_answer(5000));
  auto answer = run("capture_take", {{"page", "#/docs Food and Beverage"}});
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  ASSERT_EQ(page.asked.size(), 1u);
  EXPECT_EQ(page.asked[0], (Json{{"format", "webp"},
                                 {"quality", 82},
                                 {"captureBeyondViewport", false},
                                 {"fromSurface", true}}));
  EXPECT_EQ(answer["days"], 30);
  EXPECT_EQ(answer["capture"]["width"], 1440);
  EXPECT_EQ(answer["capture"]["bytes"], 5000);
  EXPECT_EQ(answer["capture"]["page"], "#/docs Food and Beverage");
  EXPECT_TRUE(
      fs::exists(dir.path() / "captures" / (answer["capture"]["id"].get<std::string>() + ".cap")));
}

TEST_F(CaptureCommands, AClipIsHeldInsideTheWindowAndItsBadValuesSentAsNull) {
  page.answers.push_back(picture_answer(300));
  run("capture_take", {{"clip", {{"x", -5}, {"y", 20.5}, {"width", 3}, {"height", "tall"}}}});
  ASSERT_EQ(page.asked.size(), 1u);
  EXPECT_EQ(page.asked[0]["clip"],
            (Json{{"x", 0.0}, {"y", 20.5}, {"width", 8.0}, {"height", nullptr}, {"scale", 1.0}}));
}

TEST_F(CaptureCommands, ALargeWindowFallsThroughQualitiesThenScalesWithAWholeWindowClip) {
  for (int i = 0; i < 6; ++i) page.answers.push_back(picture_answer(kMaxPictureBytes + 1));
  page.answers.push_back(picture_answer(kMaxPictureBytes, 792, 495));
  auto answer = run("capture_take");
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  ASSERT_EQ(page.asked.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(page.asked[i]["quality"], kAttempts[i].quality);
    if (kAttempts[i].scale == 1.0) {
      EXPECT_FALSE(page.asked[i].contains("clip"));
    } else {
      EXPECT_EQ(page.asked[i]["clip"], (Json{{"x", 0},
                                             {"y", 0},
                                             {"width", 1440},
                                             {"height", 900},
                                             {"scale", kAttempts[i].scale}}));
    }
  }
  EXPECT_EQ(answer["capture"]["width"], 792);
}

TEST_F(CaptureCommands, EachFailureOfThePictureHasItsSentence) {
  struct Case {
    std::vector<Result<Json>> answers;
    std::string error;
  } cases[] = {
      {{make_error("Target closed")}, "Target closed"},
      {{Json{{"nodata", 1}}}, std::string(kCouldNotTake)},
      {{Json{{"data", 12}}}, std::string(kCouldNotTake)},
      {{Json{{"data", "***"}}}, "The picture's data could not be decoded."},
      {{Json{{"data", base64_encode("\x89PNG\r\n\x1a\n" + std::string(40, 'x'))}}},
       std::string(kCannotRead)},
      {std::vector<Result<Json>>(7, picture_answer(kMaxPictureBytes + 1)), std::string(kTooLarge)},
  };
  for (auto& c : cases) {
    page.answers = c.answers;
    page.asked.clear();
    auto answer = run("capture_take");
    EXPECT_EQ(answer, (OrderedJson{{"ok", false}, {"error", c.error}}));
  }
  EXPECT_EQ(run("capture_list")["captures"].size(), 0u);
}

TEST_F(CaptureCommands, BeforeTheFolderIsKnownNothingIsReady) {
  store = std::make_shared<CaptureStore>();
  services.store = store;
  page.answers.push_back(picture_answer(100));
  EXPECT_EQ(run("capture_take")["error"], kNotReady);
  EXPECT_EQ(run("capture_list")["error"], kNotReady);
}

TEST_F(CaptureCommands, ListsGetsAndDeletesWhatWasTaken) {
  const std::string first = take_one();
  now += 2s;
  const std::string second = take_one();
  auto list = run("capture_list");
  ASSERT_EQ(list["captures"].size(), 2u);
  EXPECT_EQ(list["captures"][0]["id"], second);

  auto got = run("capture_get", {{"id", first}});
  ASSERT_TRUE(got["ok"]);
  EXPECT_EQ(got["type"], "image/webp");
  EXPECT_EQ(base64_decode(got["data"].get<std::string>())->size(), got["capture"]["bytes"]);

  EXPECT_EQ(run("capture_delete", {{"id", first}}), (OrderedJson{{"ok", true}}));
  EXPECT_EQ(run("capture_get", {{"id", first}})["error"], kNoLongerKept);
  EXPECT_EQ(run("capture_delete", {{"id", first}})["error"], kNoLongerKept);
  EXPECT_EQ(run("capture_list")["captures"].size(), 1u);
}

TEST_F(CaptureCommands, IdsThatCouldNameAnotherFileAreRefusedBeforeAnyFileIsTouched) {
  take_one();
  // A file a path trick would reach, beside and above the captures folder.
  const std::string outside = encode_file(Record{"x", format_utc(now), "", 1, 1, 1}, "p");
  dir.write("secret.cap", outside);
  dir.write("captures/sub/inner.cap", outside);
  for (const Json& id : {Json("../secret"), Json("sub/inner"), Json("a.b"), Json(""),
                         Json(std::string(41, 'a')), Json(7), Json(nullptr)}) {
    EXPECT_EQ(run("capture_get", {{"id", id}})["error"], kNoSuchCapture) << id;
    EXPECT_EQ(run("capture_delete", {{"id", id}})["error"], kNoSuchCapture) << id;
  }
  EXPECT_TRUE(fs::exists(dir.path() / "secret.cap"));
  EXPECT_TRUE(fs::exists(dir.path() / "captures/sub/inner.cap"));
}

TEST_F(CaptureCommands, TheTidyDropsDamagedAndOldFilesAndKeepsOnesFromTheFuture) {
  const std::string kept = take_one();
  const auto old_at = format_utc(now - days(31));
  dir.write("captures/old.cap", encode_file(Record{"old", old_at, "", 1, 1, 1}, "p"));
  dir.write("captures/ahead.cap",
            encode_file(Record{"ahead", format_utc(now + hours(30)), "", 1, 1, 1}, "p"));
  dir.write("captures/broken.cap", "\xff\xff\xff\xff{");
  dir.write("captures/notes.txt", "mine");
  auto list = run("capture_list");
  ASSERT_EQ(list["captures"].size(), 2u);
  EXPECT_EQ(list["captures"][0]["id"], "ahead");  // a clock set back keeps what it took
  EXPECT_EQ(list["captures"][1]["id"], kept);
  for (const char* gone : {"old.cap", "broken.cap"})
    EXPECT_FALSE(fs::exists(dir.path() / "captures" / gone)) << gone;
  EXPECT_TRUE(fs::exists(dir.path() / "captures/notes.txt"));
}

TEST_F(CaptureCommands, GettingAnExpiredOrDamagedCaptureSaysSo) {
  dir.write("captures/old.cap",
            encode_file(Record{"old", format_utc(now - days(31)), "", 1, 1, 1}, "p"));
  dir.write("captures/broken.cap", "\x01");
  EXPECT_EQ(run("capture_get", {{"id", "old"}})["error"], kNoLongerKept);
  EXPECT_FALSE(fs::exists(dir.path() / "captures/old.cap"));
  EXPECT_EQ(run("capture_get", {{"id", "broken"}})["error"], kCannotOpen);
}

TEST_F(CaptureCommands, TheSixtyFirstCaptureTakesTheOldestAway) {
  std::string oldest;
  for (int i = 0; i < 61; ++i) {
    now += 1s;
    const std::string id = take_one();
    if (i == 0) oldest = id;
  }
  auto list = run("capture_list");
  EXPECT_EQ(list["captures"].size(), 60u);
  EXPECT_FALSE(fs::exists(dir.path() / "captures" / (oldest + ".cap")));
  EXPECT_NE(list["captures"][59]["id"], oldest);
}

}  // namespace
}  // namespace lumevo::capture
