/*
 * Checks the text form of a sheet code and the geometry of a layout. A code must come back
 * unchanged from its own text, and malformed texts must be refused. Bubbles must stay clear of
 * each other, the corner squares and the QR code. An item is a number: 0 for a choice of four
 * bubbles, otherwise the points it is worth.
 */
#include "sheets/sheet_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumevo::sheets {
namespace {

TEST(SheetCode, ItsTextReadsBackAsTheSameSheet) {
  std::vector<int> quiz_runs{0, 0, 3, 0, 5, 5};  // a quiz keeps its lesson's order of types
  std::vector<int> hundred(100, 0);
  SheetCode codes[] = {{"a1k9x2m7qz", 1, "A", {0}},
                       {"lq3kz9f2abc", 12, "F", quiz_runs},
                       {"a0", 999, "C", hundred}};
  for (const auto& code : codes) {
    auto back = SheetCode::parse(code.text());
    ASSERT_TRUE(back) << code.text();
    EXPECT_EQ(back->assessment, code.assessment);
    EXPECT_EQ(back->version, code.version);
    EXPECT_EQ(back->set, code.set);
    EXPECT_EQ(back->items, code.items);
  }
  // Neighbouring choice items collapse into one run while point items are written singly, so
  // 0,0,3,0,5,5 becomes m2,p3,m1,p5,p5 with the order kept.
  EXPECT_EQ(SheetCode({"ab", 3, "B", quiz_runs}).text(), "LUMEVO-SHEET 1|ab|3|B|m2,p3,m1,p5,p5");
}

TEST(SheetCode, TextsThatNameNoPossibleSheetAreRefused) {
  // The limit of 100 items holds for the sum of the runs: m60,m41 is refused at 101 though neither
  // run is too long by itself.
  const char* bad[] = {
      "",
      "https://example.com",
      "LUMEVO-SHEET 2|ab|1|A|m3",         // a later format
      "LUMEVO-SHEET 1|ab|1|A",            // a field missing
      "LUMEVO-SHEET 1|a/../b|1|A|m3",     // an id that is not an id
      "LUMEVO-SHEET 1|ab|0|A|m3",         // version 0
      "LUMEVO-SHEET 1|ab|1|G|m3",         // no set G
      "LUMEVO-SHEET 1|ab|1|A|m101",       // too many items
      "LUMEVO-SHEET 1|ab|1|A|m60,m41",
      "LUMEVO-SHEET 1|ab|1|A|p11",        // more points than bubbles
      "LUMEVO-SHEET 1|ab|1|A|m3,x2",
      "LUMEVO-SHEET 1|ab|1|A|m3,",
      "LUMEVO-SHEET 1|ab|1|A|m-3",
      "LUMEVO-SHEET 1|ab|1|A|m3|extra",
  };
  for (const char* text : bad) EXPECT_FALSE(SheetCode::parse(text)) << text;
}

// Asks for a gap of 2 beyond touching: two circles of radius 5 with centres 11 apart count as
// overlapping, since 11 is less than 12.
bool overlaps(double ax, double ay, double ar, double bx, double by, double br) {
  return std::hypot(ax - bx, ay - by) < ar + br + 2;
}

// Every bubble lies inside the frame, clear of the corner squares, the code
// and every other bubble, whatever mix of items the set has.
TEST(SheetLayout, BubblesNeverTouchEachOtherTheCodeOrTheCorners) {
  std::vector<std::vector<int>> sets{
      {0}, std::vector<int>(100, 0), std::vector<int>(37, 0), {4, 0, 0, 10, 1, 0}};
  // A full 100 items again, but with a change of type after the 60th.
  sets.push_back(std::vector<int>(60, 0));
  sets.back().insert(sets.back().end(), 40, 2);
  for (const auto& items : sets) {
    auto sheet = layout_sheet({"ab", 1, "A", items});
    ASSERT_TRUE(sheet) << items.size() << " items: " << sheet.error().message;
    ASSERT_EQ(sheet->items.size(), items.size());
    std::vector<Bubble> all;
    for (const auto& rows : {sheet->learner, sheet->items})
      for (const auto& row : rows) all.insert(all.end(), row.bubbles.begin(), row.bubbles.end());
    for (size_t i = 0; i < sheet->items.size(); ++i)
      EXPECT_EQ(sheet->items[i].bubbles.size(), items[i] == 0 ? 4u : items[i] + 1u);
    std::vector<Box> boxes = sheet->corners;
    boxes.push_back(sheet->qr);
    for (size_t i = 0; i < all.size(); ++i) {
      const Bubble& b = all[i];
      ASSERT_TRUE(b.x - b.r >= 0 && b.x + b.r <= sheet->width && b.y - b.r >= 0 && b.y + b.r <= sheet->height);
      // A bubble's x and y are its centre, a box's are its top left corner. The bubble is tested
      // as its bounding square, which is slightly stricter than the circle.
      for (const Box& box : boxes)
        ASSERT_FALSE(b.x + b.r > box.x && b.x - b.r < box.x + box.size && b.y + b.r > box.y &&
                     b.y - b.r < box.y + box.size)
            << b.label << " at " << b.x << "," << b.y;
      // Starting at i + 1 compares a pair once and never a bubble with itself.
      for (size_t j = i + 1; j < all.size(); ++j)
        ASSERT_FALSE(overlaps(b.x, b.y, b.r, all[j].x, all[j].y, all[j].r)) << b.x << "," << b.y;
    }
  }
}

TEST(SheetLayout, ASetThatCannotFitOneSheetIsRefusedWithAReason) {
  // Ten points need eleven bubbles, so this asks for 1,100 besides the learner's.
  auto sheet = layout_sheet({"ab", 1, "A", std::vector<int>(100, 10)});
  ASSERT_FALSE(sheet);
  EXPECT_NE(sheet.error().message.find("do not fit on one answer sheet"), std::string::npos);
}

}  // namespace
}  // namespace lumevo::sheets
