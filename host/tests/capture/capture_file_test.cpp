#include "capture/capture_file.h"

#include <gtest/gtest.h>

#include "webp_fixture.h"

namespace lumevo::capture {
namespace {

using lumevo::testing::webp;
using lumevo::testing::WebpKind;
using namespace std::chrono;

TEST(CaptureId, OnlyShortRunsOfLettersAndDigitsMayNameAFile) {
  struct Case {
    std::string id;
    bool allowed;
  } cases[] = {
      {"20261215120000a1b2c3d4e5f6a7b8c9", true},
      {std::string(40, 'A'), true},
      {std::string(41, 'a'), false},
      {"", false},
      {"a/b", false},
      {"..", false},
      {"abc.cap", false},
      {"a\\b", false},
      {"abc def", false},
      {"caf\xc3\xa9", false},
      {std::string("ab\0cd", 5), false},
  };
  for (const auto& c : cases) EXPECT_EQ(id_allowed(c.id), c.allowed) << c.id;
}

TEST(CaptureId, IsTheLocalTimeThenEighteenHexDigits) {
  auto id = make_id(Clock::now());
  ASSERT_TRUE(id) << id.error().message;
  ASSERT_EQ(id->size(), 32u);
  EXPECT_TRUE(id_allowed(*id));
  for (std::size_t i = 0; i < 14; ++i) EXPECT_TRUE(std::isdigit((*id)[i]));
  for (std::size_t i = 14; i < 32; ++i)
    EXPECT_TRUE(std::isxdigit((*id)[i]) && !std::isupper((*id)[i]));
  EXPECT_NE(make_id(Clock::now())->substr(14), make_id(Clock::now())->substr(14));
}

TEST(CaptureTime, WritesTheFewestExactFractionDigitsAndReadsItBack) {
  const auto base = sys_days{2026y / December / 15} + 4h + 5min + 6s;
  struct Case {
    Clock::duration extra;
    const char* text;
  } cases[] = {
      {Clock::duration::zero(), "2026-12-15T04:05:06+00:00"},
      {duration_cast<Clock::duration>(250ms), "2026-12-15T04:05:06.250+00:00"},
      {duration_cast<Clock::duration>(1500us), "2026-12-15T04:05:06.001500+00:00"},
      {duration_cast<Clock::duration>(7ns), "2026-12-15T04:05:06.000000007+00:00"},
  };
  for (const auto& c : cases) {
    const Clock::time_point at = time_point_cast<Clock::duration>(base) + c.extra;
    EXPECT_EQ(format_utc(at), c.text);
    EXPECT_EQ(parse_rfc3339(c.text), at) << c.text;
  }
}

TEST(CaptureTime, ReadsOffsetsAndRefusesWhatIsNotATime) {
  EXPECT_EQ(parse_rfc3339("2026-12-15T12:05:06+08:00"), parse_rfc3339("2026-12-15T04:05:06Z"));
  EXPECT_EQ(parse_rfc3339("2026-12-14T23:05:06-05:00"), parse_rfc3339("2026-12-15T04:05:06Z"));
  for (const char* bad :
       {"", "yesterday", "2026-02-30T00:00:00Z", "2026-12-15 04:05:06Z", "2026-12-15T04:05:06",
        "2026-12-15T04:05:06.Z", "2026-12-15T24:00:00Z", "2026-12-15T04:05:06+0800",
        "2026-12-15T04:05:06Zjunk", "+2026-12-15T04:05:06Z", "1013-12-15T04:05:06+00:00",
        "9999-12-31T23:59:59Z"})
    EXPECT_FALSE(parse_rfc3339(bad)) << bad;
}

TEST(CaptureWebp, ReadsTheSizeOfEachKindOfFirstChunk) {
  struct Case {
    WebpKind kind;
    std::uint32_t w, h;
  } cases[] = {{WebpKind::Lossy, 1440, 900},
               {WebpKind::Lossy, 16383, 1},
               {WebpKind::Lossless, 1, 16384},
               {WebpKind::Lossless, 1366, 768},
               {WebpKind::Extended, 20000, 3}};
  for (const auto& c : cases) {
    auto size = webp_size(webp(c.kind, c.w, c.h));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.w);
    EXPECT_EQ(size->height, c.h);
  }
}

TEST(CaptureWebp, DropsTheScaleBitsOfALossySize) {
  std::string b = webp(WebpKind::Lossy, 800, 600);
  b[27] = static_cast<char>(b[27] | 0xc0);  // the top two bits are the upscale hint
  EXPECT_EQ(webp_size(b)->width, 800u);
}

TEST(CaptureWebp, RefusesWhatIsNotAWebpPicture) {
  std::string png = "\x89PNG\r\n\x1a\n" + std::string(40, '\0');
  std::string short_one = webp(WebpKind::Lossy, 10, 10).substr(0, 29);
  std::string other_chunk = webp(WebpKind::Lossy, 10, 10);
  other_chunk[15] = 'Z';
  std::string not_riff = webp(WebpKind::Lossy, 10, 10);
  not_riff[0] = 'X';
  for (const std::string& bad : {png, short_one, other_chunk, not_riff, std::string()})
    EXPECT_FALSE(webp_size(bad));
}

TEST(CaptureFile, KeepsTheRecordAndPictureThroughItsLayout) {
  Record r{"abc123", "2026-12-15T04:05:06+00:00", "#/docs/fbo Lesson \xe2\x80\x94 1", 1440, 900,
           44};
  const std::string picture = webp(WebpKind::Lossy, 1440, 900, 44);
  const std::string file = encode_file(r, picture);
  const std::uint32_t n = static_cast<std::uint8_t>(file[0]) | static_cast<std::uint8_t>(file[1])
                                                                   << 8;
  EXPECT_EQ(Json::parse(file.substr(4, n))["page"], r.page);
  auto opened = open_file(file);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->record.id, r.id);
  EXPECT_EQ(opened->record.width, 1440u);
  EXPECT_EQ(opened->record.bytes, 44u);
  EXPECT_EQ(opened->picture, picture);
}

TEST(CaptureFile, DamagedFilesDoNotOpen) {
  const std::string good = encode_file(Record{"a", "2026-12-15T04:05:06+00:00", "", 1, 1, 1}, "x");
  std::string long_length = good;
  long_length[0] = '\xff';
  std::string bad_json = good;
  bad_json[4] = '[';
  const std::string missing = std::string("\x02\0\0\0{}", 6);
  const std::string wrong_type = [] {
    std::string j = R"({"id":"a","at":"x","width":-1,"height":1,"bytes":1})";
    return std::string{static_cast<char>(j.size()), 0, 0, 0} + j;
  }();
  for (const std::string& bad :
       {std::string(), std::string("\x01\0", 2), long_length, bad_json, missing, wrong_type})
    EXPECT_FALSE(open_file(bad));
}

TEST(CaptureKeep, HoldsThirtyDaysBackAndAnyTimeAhead) {
  const auto now = Clock::now();
  struct Case {
    Clock::duration offset;
    bool kept;
  } cases[] = {{-duration_cast<Clock::duration>(days(30)) + 1min, true},
               {-duration_cast<Clock::duration>(days(31)), false},
               {duration_cast<Clock::duration>(hours(23)), true},
               {duration_cast<Clock::duration>(hours(25)), true},
               {duration_cast<Clock::duration>(days(400)), true}};
  for (const auto& c : cases) EXPECT_EQ(within_keep(format_utc(now + c.offset), now), c.kept);
  EXPECT_FALSE(within_keep("not a time", now));
}

TEST(CapturePage, IsCutToTwoHundredCharactersNotBytes) {
  std::string accents;
  for (int i = 0; i < 250; ++i) accents += "\xc3\xa9";
  EXPECT_EQ(cut_page(accents).size(), 400u);
  EXPECT_EQ(cut_page(std::string(250, 'a')).size(), 200u);
  EXPECT_EQ(cut_page("#/ Home"), "#/ Home");
}

}  // namespace
}  // namespace lumevo::capture
