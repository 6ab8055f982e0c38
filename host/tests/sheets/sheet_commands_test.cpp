/*
 * Checks the two sheet commands: one gives the layout a page draws, the other reads marks from an
 * image. The sheets are made by drawing a layout, shading bubbles, then photographing the result
 * or packing it into a PDF. Refusals arrive as answers with ok false, their text under error for
 * the layout command and under reason for the reading one.
 */
#include "sheets/sheet_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <random>

#include "core/base64.h"
#include "sheet_photo.h"
#include "temp_dir.h"

namespace lumevo::sheets {
namespace {

struct Commands {
  CommandTable table;
  Commands() { add_sheet_commands(table); }
  // Conversion errors are returned, not asserted, so a test can tell a badly typed argument (no
  // answer at all) from a refusal (an answer with ok false).
  Result<OrderedJson> call(const std::string& name, const Json& record) {
    const Command* command = table.find(name);
    EXPECT_NE(command, nullptr);
    auto args = convert_arguments(*command, record);
    if (!args) return args.error();
    return command->fn(*args);
  }
};

// Marks go on the flat drawing first and are then tilted with it. Drawing and shading must share
// the scale of 3, or the marks miss their bubbles. The fixed seed keeps the strokes repeatable.
std::string photo_of(const SheetCode& code, const std::vector<testing::Shade>& marks) {
  auto sheet = layout_sheet(code);
  EXPECT_TRUE(sheet);
  std::mt19937 random(3);
  cv::Mat paper = testing::draw_sheet(*sheet, code, 3);
  for (const auto& m : marks) testing::shade(paper, *sheet, m, 3, random);
  return testing::photograph(paper, {.tilt = 10, .jpeg = 85, .size = {3000, 2250}});
}

TEST(SheetCommands, TheLayoutCarriesTheCodeThePageDrawsAndItsBubbles) {
  Commands c;
  auto answer = c.call("answer_sheet_layout", {{"assessment", "a1k9"}, {"version", 3}, {"set", "C"}, {"items", {0, 0, 2}}});
  ASSERT_TRUE(answer);
  auto& a = *answer;
  ASSERT_EQ(a["ok"], true);
  EXPECT_EQ(a["corners"].size(), 4u);
  EXPECT_EQ(a["learner"].size(), 2u);
  EXPECT_EQ(a["learner"][1]["column"], 1);
  ASSERT_EQ(a["items"].size(), 3u);
  // An item of 0 is a choice from A to D; an item worth 2 points has one bubble more than its
  // points, so three.
  EXPECT_EQ(a["items"][0]["bubbles"][3]["label"], "D");
  EXPECT_EQ(a["items"][2]["bubbles"].size(), 3u);
  EXPECT_EQ(a["items"][2]["item"], 2);
  const auto& modules = a["qr"]["modules"];
  // The smallest QR code is 21 modules wide, and the rows must be as long as they are many.
  ASSERT_GE(modules.size(), 21u);
  EXPECT_EQ(modules[0].get<std::string>().size(), modules.size());
  EXPECT_EQ(modules[0].get<std::string>().substr(0, 7), "1111111");  // a finder square

  struct Bad {
    Json args;
    const char* says;
  } bad[] = {
      {{{"assessment", "a/b"}, {"version", 1}, {"set", "A"}, {"items", {0}}}, "not one Lumevo made"},
      {{{"assessment", "ab"}, {"version", 1}, {"set", "Z"}, {"items", {0}}}, "from A to F"},
      {{{"assessment", "ab"}, {"version", 1}, {"set", "A"}, {"items", Json::array()}}, "1 to 100 items"},
      {{{"assessment", "ab"}, {"version", 1}, {"set", "A"}, {"items", {0, 40}}}, "at most 10 points"},
  };
  for (const auto& b : bad) {
    auto refused = c.call("answer_sheet_layout", b.args);
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["ok"], false);
    EXPECT_NE((*refused)["error"].get<std::string>().find(b.says), std::string::npos) << (*refused)["error"];
  }
  EXPECT_FALSE(c.call("answer_sheet_layout", {{"assessment", "ab"}, {"version", 1}, {"set", "A"}, {"items", "m3"}}));
}

TEST(SheetCommands, ASheetIsReadFromThePagesBytesOrFromAFileAndChecksItsTest) {
  Commands c;
  SheetCode code{"a7zz", 1, "A", {0, 0, 0, 0}};
  // Rows -1 and -2 are the two digits of the learner number, so 0 and 9 read as 9. Item 1 has two
  // marks and comes back null and unsure; item 2 has none and is null without being unsure.
  std::string photo = photo_of(code, {{-1, "0"}, {-2, "9"}, {0, "B"}, {1, "A"}, {1, "D"}, {3, "C"}});
  lumevo::testing::TempDir dir;
  auto file = dir.path() / "sheet.jpg";
  // The temporary stream is destroyed at the end of this statement, so the file is closed and
  // complete before it is read.
  std::ofstream(file, std::ios::binary) << photo;

  for (Json args : {Json{{"image", base64_encode(photo)}}, Json{{"path", file.string()}}}) {
    auto read = c.call("answer_sheet_read", args);
    ASSERT_TRUE(read);
    auto& r = *read;
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["assessment"], "a7zz");
    EXPECT_EQ(r["set"], "A");
    EXPECT_EQ(r["learner"], 9);
    EXPECT_EQ(r["answers"], OrderedJson::parse(R"(["B", null, null, "C"])"));
    EXPECT_EQ(r["unsure"], OrderedJson::parse("[1]"));
    EXPECT_EQ(r["why"][0], "More than one bubble is shaded.");
  }

  // The file sheet.jpg does exist in the temporary folder, but its bare name is not enough to find
  // it.
  struct Refused {
    Json args;
    const char* says;
  } refused[] = {
      {{{"image", base64_encode(photo)}, {"assessment", "a8yy"}}, "another test"},
      {{{"path", (dir.path() / "gone.jpg").string()}}, "could not be found"},
      {{{"path", "sheet.jpg"}}, "could not be found"},
      {{{"image", "not base64!"}}, "could not be opened"},
      {Json::object(), "Choose a photo"},
  };
  for (const auto& r : refused) {
    auto read = c.call("answer_sheet_read", r.args);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)["ok"], false);
    EXPECT_NE((*read)["reason"].get<std::string>().find(r.says), std::string::npos) << (*read)["reason"];
  }
}

// A scanner gives one PDF for the whole class: each page is read on its own.
TEST(SheetCommands, EachPageOfAScannedPdfReadsAsItsOwnSheet) {
  Commands c;
  SheetCode code{"a7zz", 3, "C", {0, 0, 0}};
  auto sheet = layout_sheet(code);
  ASSERT_TRUE(sheet);
  std::mt19937 random(5);
  std::vector<std::string> pages;
  cv::Size size;
  for (const char* learner : {"3", "8"}) {
    // This is 200 pixels to the inch at 72 points to the inch. The page size given to pdf_of below
    // uses the inverse factor to get back to points.
    cv::Mat paper = testing::draw_sheet(*sheet, code, 200.0 / 72);
    testing::shade(paper, *sheet, {-1, "0"}, 200.0 / 72, random);
    testing::shade(paper, *sheet, {-2, learner}, 200.0 / 72, random);
    // Both learner and answer differ between the two pages, so reading the wrong page would show.
    testing::shade(paper, *sheet, {1, learner[0] == '3' ? "A" : "D"}, 200.0 / 72, random);
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", paper, jpeg, {cv::IMWRITE_JPEG_QUALITY, 85});
    pages.emplace_back(jpeg.begin(), jpeg.end());
    size = paper.size();
  }
  std::string pdf = testing::pdf_of(pages, size, size.width * 72 / 200.0, size.height * 72 / 200.0);
  struct Page {
    int page;
    int learner;
    const char* answer;
  } table[] = {{1, 3, "A"}, {2, 8, "D"}};
  for (const auto& p : table) {
    auto read = c.call("answer_sheet_read", {{"image", base64_encode(pdf)}, {"page", p.page}});
    ASSERT_TRUE(read);
    ASSERT_EQ((*read)["ok"], true) << read->dump();
    EXPECT_EQ((*read)["learner"], p.learner);
    EXPECT_EQ((*read)["answers"][1], p.answer);
    EXPECT_EQ((*read)["pages"], 2);
  }
  // Pages count from 1, so 3 is one past the end.
  auto past = c.call("answer_sheet_read", {{"image", base64_encode(pdf)}, {"page", 3}});
  ASSERT_TRUE(past);
  EXPECT_EQ((*past)["reason"], "This PDF has 2 pages.");
  // The first page's image again, on a page ten times as tall as it is wide.
  std::string strip = testing::pdf_of({pages[0]}, size, 200, 2000);
  auto odd = c.call("answer_sheet_read", {{"image", base64_encode(strip)}});
  ASSERT_TRUE(odd);
  EXPECT_EQ((*odd)["reason"], "This PDF's pages are not the shape of an answer sheet.");
}

}  // namespace
}  // namespace lumevo::sheets
