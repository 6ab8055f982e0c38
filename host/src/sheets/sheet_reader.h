// Reads an answer sheet from a phone photo or a scanned page: finds the four
// corner squares, straightens the page, reads its code, and measures every
// bubble against the blank bubbles of the same sheet, so pencil, ballpen, dim
// light and shadow all read. Where a mark could mean two things it says
// unsure, and why, instead of guessing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "sheets/sheet_layout.h"

namespace lumevo::sheets {

// A 16 MP photo, with room for a scanner's PNG of the same page.
inline constexpr std::size_t kMaxImageBytes = 48u << 20;
inline constexpr long kMaxPixels = 17'000'000;

struct ImageInfo {
  std::string type;  // "image/jpeg", "image/png" or "application/pdf"
  int width = 0, height = 0;
};

// What the file's own header says, checked before a single pixel is decoded,
// so a picture that would need gigabytes never reaches the decoder. A PDF's
// pages are drawn at a size of our choosing, so only its bytes are measured.
Result<ImageInfo> check_image(std::string_view bytes);

struct ItemReading {
  std::optional<std::string> answer;  // the shaded bubble's label, or nothing
  bool unsure = false;
  std::string why;  // for an unsure item: what the teacher should look at
};

struct SheetReading {
  SheetCode code;
  std::optional<int> learner;  // the class number, 0 to 99
  std::string learner_why;     // why it is missing
  std::vector<ItemReading> items;
  int pages = 1;  // of a scanned PDF, one sheet to a page
};

// `page` (from 1) picks the sheet of a scanned PDF. The error's message is a
// sentence for the teacher.
Result<SheetReading> read_sheet(std::string_view bytes, int page = 1);

}  // namespace lumevo::sheets
