// Where everything sits on an answer sheet, in points from the top-left corner
// of the sheet's frame, worked out from what the sheet's code says. The page
// draws a sheet from these numbers and the reader measures a photo against the
// same ones, so the two can never disagree about where a bubble is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace lumevo::sheets {

// What the QR code of a sheet says: which test, which printed version, which
// set, and the set's items in order (a multiple-choice item, or the points a
// short answer or a task is worth).
struct SheetCode {
  std::string assessment;
  int version = 1;
  std::string set;
  std::vector<int> items;  // 0 for a multiple-choice item, else its points

  // "LUMEVO-SHEET 1|<assessment>|<version>|<set>|m12,p2,p5": runs of
  // multiple-choice items are counted, so 100 items still fit a small code.
  std::string text() const;
  // Nothing when the text is not a Lumevo sheet's code or names impossible values.
  static std::optional<SheetCode> parse(std::string_view text);
  // A set the page asks a sheet for, checked the same way the parser checks it.
  Result<void> check() const;
};

inline constexpr int kMaxItems = 100;
inline constexpr int kMaxPoints = 10;

struct Bubble {
  std::string label;  // "A".."D", the points "0".."5", or a digit
  double x = 0, y = 0, r = 0;
};

// One line of bubbles of which one is shaded: an item, or a digit of the
// class number.
struct BubbleRow {
  int item = -1;    // index into the set's items, or -1 for the class number
  int column = -1;  // 0 tens and 1 ones of the class number
  std::string number;           // what prints before the row: "12." or "Tens"
  double label_x = 0, label_y = 0;  // the baseline where that text starts
  std::vector<Bubble> bubbles;
};

struct Box {
  double x = 0, y = 0, size = 0;
};

struct SheetLayout {
  double width = 0, height = 0;
  double mark = 0;                   // side of the four solid corner squares
  std::vector<Box> corners;          // top-left, top-right, bottom-right, bottom-left
  Box qr;
  std::vector<BubbleRow> learner;    // tens, then ones
  std::vector<BubbleRow> items;      // one per item, in the set's order
  double items_top = 0;              // where the items start, under the header
};

// Fails, with a sentence for the teacher, when the items do not fit one sheet.
Result<SheetLayout> layout_sheet(const SheetCode& code);

}  // namespace lumevo::sheets
