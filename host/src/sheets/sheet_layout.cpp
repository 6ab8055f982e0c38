/*
 * Writes and parses the text inside a sheet's QR code, and works out from the same SheetCode where
 * each bubble goes. The text and the layout both depend on the order of the items, with 0 marking
 * multiple choice, so a parsed code leads back to the positions that were printed. layout_sheet
 * checks the code, sets the fixed frame and class-number rows, then places the letter items in
 * columns and the point items in lines beneath them. A change to the constants or the arithmetic
 * moves bubbles that sheets already printed still have in the old place.
 */
#include "sheets/sheet_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lumevo::sheets {
namespace {

// The closing bar belongs to the prefix, so what parse() splits after it is exactly four fields.
constexpr std::string_view kPrefix = "LUMEVO-SHEET 1|";

// The frame fits inside the print margins of A4, Letter and long bond alike,
// so one sheet prints the same on any of the three papers.
constexpr double kWidth = 500, kHeight = 680;
constexpr double kMark = 20;
constexpr double kQrSize = 90;
// Bubbles are 13 pt across with 5 pt between them: room for a thick pencil
// stroke that strays without reaching the next bubble.
constexpr double kRadius = 6.5, kPitch = 18, kLine = 18;
constexpr double kItemsTop = 132;
// A letter row reaches 32 + 3 * 18 + 6.5 = 92.5 points from its x, which leaves 3.5 before the
// next column.
constexpr double kColumnWidth = 96;
// Fifteen rows is the aim, not a limit: once five columns are in use they grow longer instead.
constexpr int kMaxColumns = 5, kRowsPerColumn = 15;
constexpr const char* kLetters[] = {"A", "B", "C", "D"};

std::optional<int> to_int(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not part of the number, so the end test is
  // what refuses "12x".
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Letters and digits only, which also keeps the separator '|' out of the name.
bool plain_id(std::string_view id) {
  return !id.empty() && id.size() <= 40 &&
         std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// Empty parts are kept: "a||b" gives three and an empty text gives one, so parse() can count
// fields and refuse an empty item list.
std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(by, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// The y given is the bubbles' centre line. The label's baseline sits 3.5 lower so its text looks
// centred beside them, and the first bubble's centre is 32 right of the label.
BubbleRow row_of(int item, int column, std::string number, double x, double y,
                 const std::vector<std::string>& labels) {
  BubbleRow row;
  row.item = item;
  row.column = column;
  row.number = std::move(number);
  row.label_x = x;
  row.label_y = y + 3.5;
  for (size_t i = 0; i < labels.size(); ++i)
    row.bubbles.push_back({labels[i], x + 32 + static_cast<double>(i) * kPitch, y, kRadius});
  return row;
}

}  // namespace

std::string SheetCode::text() const {
  std::string out(kPrefix);
  out += assessment + "|" + std::to_string(version) + "|" + set + "|";
  bool first = true;
  for (size_t i = 0; i < items.size();) {
    if (!first) out += ',';
    first = false;
    // Neighbouring zeros fold into one token: items 0, 0, 2, 0 are written "m2,p2,m1".
    if (items[i] == 0) {
      size_t run = 0;
      while (i < items.size() && items[i] == 0) ++run, ++i;
      out += "m" + std::to_string(run);
    } else {
      out += "p" + std::to_string(items[i++]);
    }
  }
  return out;
}

Result<void> SheetCode::check() const {
  if (!plain_id(assessment)) return make_error("The test's name in the code is not one Lumevo made.");
  if (version < 1 || version > 999) return make_error("The version number must be from 1 to 999.");
  if (set.size() != 1 || set[0] < 'A' || set[0] > 'F') return make_error("The set must be a letter from A to F.");
  if (items.empty() || items.size() > kMaxItems)
    return make_error("An answer sheet holds 1 to 100 items.");
  for (int p : items)
    if (p < 0 || p > kMaxPoints)
      return make_error("An item on an answer sheet is worth at most 10 points.");
  return {};
}

std::optional<SheetCode> SheetCode::parse(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  auto fields = split(text.substr(kPrefix.size()), '|');
  if (fields.size() != 4) return std::nullopt;
  SheetCode code;
  code.assessment = std::string(fields[0]);
  auto version = to_int(fields[1], 1, 999);
  if (!version) return std::nullopt;
  code.version = *version;
  code.set = std::string(fields[2]);
  for (auto token : split(fields[3], ',')) {
    if (token.size() < 2) return std::nullopt;
    if (token[0] == 'm') {
      auto run = to_int(token.substr(1), 1, kMaxItems);
      // The total is tested before the items are added, so the list cannot pass 100: "m60,m50" is
      // refused at its second token.
      if (!run || code.items.size() + *run > kMaxItems) return std::nullopt;
      code.items.insert(code.items.end(), *run, 0);
    } else if (token[0] == 'p') {
      // "p0" is refused, because 0 in the list already means multiple choice.
      auto points = to_int(token.substr(1), 1, kMaxPoints);
      if (!points) return std::nullopt;
      code.items.push_back(*points);
    } else {
      return std::nullopt;
    }
  }
  // Covers what the steps above leave unchecked: the test's name and the set's letter.
  if (!code.check()) return std::nullopt;
  return code;
}

Result<SheetLayout> layout_sheet(const SheetCode& code) {
  if (auto checked = code.check(); !checked) return checked.error();
  SheetLayout sheet;
  sheet.width = kWidth;
  sheet.height = kHeight;
  sheet.mark = kMark;
  // Clockwise from the top left. The reader pairs these by index with the corners it finds, so the
  // order must stay.
  sheet.corners = {{0, 0, kMark}, {kWidth - kMark, 0, kMark},
                   {kWidth - kMark, kHeight - kMark, kMark}, {0, kHeight - kMark, kMark}};
  // Top right and away from the corner square, so the code's quiet margin
  // stays white and the code shows which way up the photo is.
  sheet.qr = {kWidth - kMark - 18 - kQrSize, 0, kQrSize};

  std::vector<std::string> digits;
  for (int d = 0; d <= 9; ++d) digits.push_back(std::to_string(d));
  // Tens before ones: the reader takes the first two rows as those digits, in that order.
  sheet.learner.push_back(row_of(-1, 0, "Tens", 36, 80, digits));
  sheet.learner.push_back(row_of(-1, 1, "Ones", 36, 100, digits));

  int mc = static_cast<int>(std::count(code.items.begin(), code.items.end(), 0));
  // Both divisions round up: 32 letter items give 3 columns of 11 rows, and 100 are held to 5
  // columns of 20.
  int columns = std::clamp((mc + kRowsPerColumn - 1) / kRowsPerColumn, 1, kMaxColumns);
  int rows = (mc + columns - 1) / columns;
  sheet.items_top = kItemsTop;
  // Sized in advance so that both loops below can write each row at its item's own index, whatever
  // order they place them in.
  sheet.items.resize(code.items.size());
  int k = 0;
  for (size_t i = 0; i < code.items.size(); ++i) {
    // With no letter items rows is 0, and this skip keeps the divisions by rows from being
    // reached.
    if (code.items[i] != 0) continue;
    // Fills downwards, then across: with 11 rows, k = 12 lands in the second column, second row,
    // at x 108 and y 159.
    double x = 12 + (k / rows) * kColumnWidth;
    double y = kItemsTop + (k % rows) * kLine + kLine / 2;
    sheet.items[i] = row_of(static_cast<int>(i), -1, std::to_string(i + 1), x, y,
                            {kLetters, kLetters + 4});
    ++k;
  }
  // Points go in a block of their own under the letters, as many to a line as fit.
  double x = 12, y = kItemsTop + rows * kLine + (mc ? 20 : 0) + kLine / 2;
  for (size_t i = 0; i < code.items.size(); ++i) {
    int points = code.items[i];
    if (points == 0) continue;
    // An item worth 5 points has six bubbles, 0 to 5, and takes 32 + 90 + 13 + 14 = 149 points, so
    // three fit on a line and a fourth starts the next.
    double wide = 32 + points * kPitch + 2 * kRadius + 14;
    if (x + wide > kWidth - 12) x = 12, y += kLine + 4;
    std::vector<std::string> labels;
    for (int p = 0; p <= points; ++p) labels.push_back(std::to_string(p));
    sheet.items[i] = row_of(static_cast<int>(i), -1, std::to_string(i + 1), x, y, labels);
    x += wide;
  }
  // y is the centre of the last line used; past 638 it would come too near the bottom corner
  // squares.
  if (y + kLine > kHeight - kMark - 4)
    return make_error("These items do not fit on one answer sheet. Print the sheet with fewer "
                      "short answers and tasks, or check those by hand.");
  return sheet;
}

}  // namespace lumevo::sheets
