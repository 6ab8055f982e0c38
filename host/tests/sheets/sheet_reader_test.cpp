#include "sheets/sheet_reader.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "sheet_photo.h"

namespace lumevo::sheets {
namespace {

using testing::Camera;
using testing::Ink;
using testing::Shade;

constexpr double kPpt = 4;  // the printed sheet at 288 dpi

// Twelve multiple-choice items, then a 3-point short answer and a 5-point task.
SheetCode quiz_code() {
  SheetCode code{"a1k9x2m7qz", 2, "B", std::vector<int>(12, 0)};
  code.items.push_back(3);
  code.items.push_back(5);
  return code;
}

struct Case {
  const char* name;
  Camera camera;
  std::vector<Shade> marks;
  std::vector<const char*> answers;  // nullptr for blank or unsure
  std::vector<int> unsure;
  std::optional<int> learner;
};

std::vector<Shade> clean_marks(Ink ink) {
  const char* letters[] = {"A", "C", "D", "B", "B", "A", "D", "C", "A", "B", "C", "D"};
  std::vector<Shade> marks{{-1, "2", ink}, {-2, "7", ink}};
  for (int i = 0; i < 12; ++i)
    if (i != 4) marks.push_back({i, letters[i], ink});  // item 5 left blank
  marks.push_back({12, "2", ink});
  marks.push_back({13, "4", ink});
  return marks;
}
const std::vector<const char*> kClean{"A", "C", "D", "B", nullptr, "A", "D", "C", "A", "B", "C", "D", "2", "4"};

std::vector<Case> cases() {
  std::vector<Case> all;
  all.push_back({"a flat scan in pencil", {.jpeg = 0, .size = {2480, 3508}}, clean_marks(Ink::Pencil), kClean, {}, 27});
  all.push_back({"a ballpen sheet photographed at 15 degrees, sheet a little turned",
                 {.tilt = 15, .spin = 6, .blur = 1.2, .noise = 4, .jpeg = 80},
                 clean_marks(Ink::Ballpen), kClean, {}, 27});
  all.push_back({"the photo turned a quarter, 20 degrees, a shadow over one side",
                 {.tilt = 20, .spin = -8, .quarter_turns = 1, .shadow = 0.55, .blur = 1.5, .noise = 5, .jpeg = 75},
                 clean_marks(Ink::Pencil), kClean, {}, 27});
  all.push_back({"upside down in dim light",
                 {.tilt = 10, .spin = 3, .quarter_turns = 2, .dim = 0.45, .blur = 1, .noise = 6, .jpeg = 70},
                 clean_marks(Ink::Pencil), kClean, {}, 27});
  all.push_back({"turned the other way, 12 MP, soft focus",
                 {.tilt = 18, .spin = 10, .quarter_turns = 3, .shadow = 0.3, .blur = 2.5, .noise = 3, .jpeg = 85},
                 clean_marks(Ink::Ballpen), kClean, {}, 27});
  // The marks a teacher must look at: two answers, a faint one, one rubbed
  // out beside another as dark as a light answer, and a class number digit
  // shaded twice.
  auto doubtful = clean_marks(Ink::Pencil);
  doubtful.push_back({0, "B", Ink::Pencil});    // item 1: A and B
  doubtful.push_back({4, "C", Ink::Faint});     // item 5: only a faint mark
  doubtful.push_back({5, "C", Ink::Erased});    // item 6: A kept, C rubbed out lightly
  doubtful.push_back({13, "1", Ink::Pencil});   // the task: 4 and 1
  doubtful.push_back({-2, "8", Ink::Pencil});   // ones: 7 and 8
  auto answers = kClean;
  answers[0] = nullptr;
  answers[13] = nullptr;
  all.push_back({"doubled, faint and two-digit marks are unsure, a rubbed-out one is not",
                 {.tilt = 12, .spin = 4, .shadow = 0.3, .blur = 1, .noise = 4, .jpeg = 80},
                 doubtful, answers, {0, 4, 13}, std::nullopt});
  return all;
}

TEST(SheetReader, ReadsEachPhotoOfTheTableAndSaysUnsureWhereAMarkIsInDoubt) {
  SheetCode code = quiz_code();
  auto sheet = layout_sheet(code);
  ASSERT_TRUE(sheet) << sheet.error().message;
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    cv::Mat paper = testing::draw_sheet(*sheet, code, kPpt);
    for (const auto& m : c.marks) testing::shade(paper, *sheet, m, kPpt, random);
    auto read = read_sheet(testing::photograph(paper, c.camera));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->code.assessment, code.assessment);
    EXPECT_EQ(read->code.version, 2);
    EXPECT_EQ(read->code.set, "B");
    EXPECT_EQ(read->learner, c.learner) << read->learner_why;
    ASSERT_EQ(read->items.size(), c.answers.size());
    std::vector<int> unsure;
    for (size_t i = 0; i < read->items.size(); ++i) {
      const auto& item = read->items[i];
      if (item.unsure) unsure.push_back(static_cast<int>(i));
      EXPECT_EQ(item.answer.value_or("-"), c.answers[i] ? c.answers[i] : "-") << "item " << i + 1;
      EXPECT_EQ(item.unsure, !item.why.empty());
    }
    EXPECT_EQ(unsure, c.unsure);
  }
}

TEST(SheetReader, RefusesWhatIsNotAWholeLumevoSheetWithASentenceForTheTeacher) {
  SheetCode code = quiz_code();
  auto sheet = layout_sheet(code);
  ASSERT_TRUE(sheet);
  Camera camera{.tilt = 8, .jpeg = 80};
  cv::Mat paper = testing::draw_sheet(*sheet, code, kPpt);
  cv::Mat torn = paper.clone();
  testing::tear_corner(torn, *sheet, 2, kPpt);
  cv::Mat foreign = testing::draw_sheet(*sheet, code, kPpt, "https://example.com/some-other-code");
  cv::Mat desk(3000, 4000, CV_8U, cv::Scalar(120));
  cv::circle(desk, {2000, 1500}, 700, cv::Scalar(200), cv::FILLED);
  cv::putText(desk, "Notes", {900, 800}, cv::FONT_HERSHEY_SIMPLEX, 8, cv::Scalar(20), 20);
  struct Refused {
    const char* name;
    std::string bytes;
    const char* says;
  } refused[] = {
      {"a photo with no sheet", testing::photograph(desk, camera), "No answer sheet was found"},
      {"a torn corner", testing::photograph(torn, camera), "A corner square of the sheet could not be found"},
      {"another app's code", testing::photograph(foreign, camera), "not a Lumevo answer sheet"},
      {"a text file", "LUMEVO-SHEET 1|a|1|A|m3", "Only photos (JPEG) and scanned pages (PNG or PDF)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    auto read = read_sheet(r.bytes);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find(r.says), std::string::npos) << read.error().message;
  }
}

// Sizes come from the file's own header, so a picture that claims to be huge
// is refused before the decoder allocates anything for it.
TEST(SheetReader, ChecksTypeAndSizeFromTheHeaderBeforeDecoding) {
  std::vector<unsigned char> png;
  cv::imencode(".png", cv::Mat(400, 500, CV_8U, cv::Scalar(255)), png);
  std::vector<unsigned char> jpeg;
  cv::imencode(".jpg", cv::Mat(640, 480, CV_8U, cv::Scalar(255)), jpeg);
  std::string png_text(png.begin(), png.end()), jpeg_text(jpeg.begin(), jpeg.end());
  auto huge = png_text;
  huge[16] = 0, huge[17] = 0, huge[18] = 0x4e, huge[19] = 0x20;  // 20,000 wide
  huge[20] = 0, huge[21] = 0, huge[22] = 0x4e, huge[23] = 0x20;
  struct Row {
    const char* name;
    std::string bytes;
    bool ok;
    int width, height;
    const char* says;
  } rows[] = {
      {"a PNG scan", png_text, true, 500, 400, ""},
      {"a JPEG photo", jpeg_text, true, 480, 640, ""},
      {"a PNG claiming 400 megapixels", huge, false, 0, 0, "too large"},
      {"a JPEG cut before its frame header", jpeg_text.substr(0, 20), false, 0, 0, "damaged or cut short"},
      {"a tiny picture", [] {
         std::vector<unsigned char> b;
         cv::imencode(".png", cv::Mat(60, 80, CV_8U, cv::Scalar(255)), b);
         return std::string(b.begin(), b.end());
       }(), false, 0, 0, "too small"},
      {"a GIF", "GIF89a\x01\x00\x01\x00", false, 0, 0, "Only photos"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto info = check_image(r.bytes);
    ASSERT_EQ(static_cast<bool>(info), r.ok);
    if (r.ok) {
      EXPECT_EQ(info->width, r.width);
      EXPECT_EQ(info->height, r.height);
    } else {
      EXPECT_NE(info.error().message.find(r.says), std::string::npos) << info.error().message;
    }
  }
}

}  // namespace
}  // namespace lumevo::sheets
