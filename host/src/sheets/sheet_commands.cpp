/*
 * Turns command arguments into sheet calls and their results into JSON. For a layout, the
 * arguments become a SheetCode, which gives both the bubble positions and the QR modules, so the
 * two describe the same sheet. For a reading, the picture's bytes are fetched first, then handed
 * to read_sheet, and its findings are listed item by item. Refusals a teacher can act on come back
 * as ordinary answers with ok false, under "error" for a layout and "reason" for a reading. The
 * handlers share no state.
 */
#include "sheets/sheet_commands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/base64.h"
#include "sheets/sheet_layout.h"
#include "sheets/sheet_qr.h"
#include "sheets/sheet_reader.h"

namespace lumevo::sheets {
namespace {

// A row carries "item" or "column" only when it has one: a negative index means none, so the key
// is left out.
OrderedJson rows_json(const std::vector<BubbleRow>& rows) {
  OrderedJson out = OrderedJson::array();
  for (const auto& row : rows) {
    OrderedJson bubbles = OrderedJson::array();
    for (const auto& b : row.bubbles)
      bubbles.push_back(OrderedJson{{"label", b.label}, {"x", b.x}, {"y", b.y}, {"r", b.r}});
    OrderedJson r{{"number", row.number}, {"x", row.label_x}, {"y", row.label_y}, {"bubbles", std::move(bubbles)}};
    if (row.item >= 0) r["item"] = row.item;
    if (row.column >= 0) r["column"] = row.column;
    out.push_back(std::move(r));
  }
  return out;
}

OrderedJson box_json(const Box& b) { return OrderedJson{{"x", b.x}, {"y", b.y}, {"size", b.size}}; }

// Wraps a failed reading as a successful command result, so the sentence for the teacher travels
// as data.
OrderedJson unreadable(const std::string& reason) { return OrderedJson{{"ok", false}, {"reason", reason}}; }

Result<OrderedJson> layout_answer(const Json& args) {
  SheetCode code;
  code.assessment = args["assessment"].get<std::string>();
  code.version = static_cast<int>(args["version"].get<long long>());
  code.set = args["set"].get<std::string>();
  const Json& items = args["items"];
  if (!items.is_array() || items.size() > kMaxItems)
    return make_error("answer_sheet_layout: items must be a list of at most 100 numbers");
  for (const auto& p : items) {
    if (!p.is_number_integer()) return make_error("answer_sheet_layout: items must be whole numbers");
    long long v = p.get<long long>();
    // Out-of-range points become -1 before the narrowing, and check() then refuses them. Cast
    // directly, 4294967296 could turn into 0 and pass as a multiple-choice item.
    code.items.push_back(v < 0 || v > 1000 ? -1 : static_cast<int>(v));
  }
  auto sheet = layout_sheet(code);
  // layout_sheet checks the code first, so code.text() below is only made from values that parse()
  // accepts.
  if (!sheet) return OrderedJson{{"ok", false}, {"error", sheet.error().message}};
  auto modules = qr_modules(code.text());
  if (!modules) return modules.error();
  OrderedJson corners = OrderedJson::array();
  for (const auto& c : sheet->corners) corners.push_back(box_json(c));
  OrderedJson qr = box_json(sheet->qr);
  qr["modules"] = *modules;
  return OrderedJson{{"ok", true},
                     {"width", sheet->width},
                     {"height", sheet->height},
                     {"corners", std::move(corners)},
                     {"qr", std::move(qr)},
                     {"learner", rows_json(sheet->learner)},
                     {"items", rows_json(sheet->items)},
                     {"items_top", sheet->items_top}};
}

// The picture's bytes, from the page or from a file the teacher chose; a file
// is measured before it is read, so a huge one is refused unread.
Result<std::string> picture_bytes(const Json& args) {
  constexpr std::string_view kTooLarge = "This picture is too large. Use a photo of at most 16 megapixels.";
  if (args.contains("image")) {
    const auto& text = args["image"].get_ref<const std::string&>();
    // Four base64 characters hold three bytes, so the decoded size is judged before anything is
    // decoded: 8,000 characters count as 6,000 bytes.
    if (text.size() / 4 * 3 > kMaxImageBytes) return make_error(std::string(kTooLarge));
    auto bytes = base64_decode(text);
    if (!bytes) return make_error("This picture could not be opened. It may be damaged or cut short.");
    return std::move(*bytes);
  }
  if (!args.contains("path")) return make_error("Choose a photo of an answer sheet.");
  std::filesystem::path path(args["path"].get<std::string>());
  std::error_code ec;
  // A relative path would depend on the host's working directory, so it is refused like a missing
  // file.
  if (!path.is_absolute() || !std::filesystem::is_regular_file(path, ec))
    return make_error("That photo could not be found. Choose it again.");
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return make_error("That photo could not be opened. Choose it again.");
  if (size > kMaxImageBytes) return make_error(std::string(kTooLarge));
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  // Fails too when the file has become shorter since it was measured, so a partly filled buffer is
  // not returned.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
    return make_error("That photo could not be opened. Choose it again.");
  return bytes;
}

Result<OrderedJson> read_answer(const Json& args) {
  auto bytes = picture_bytes(args);
  if (!bytes) return unreadable(bytes.error().message);
  // Clamped before the cast so a huge number cannot wrap round to a real page. Page 0 stays 0,
  // which read_sheet refuses for a PDF; for a photo the number plays no part.
  int page = args.contains("page") ? static_cast<int>(std::clamp<long long>(args["page"].get<long long>(), 0, 100000)) : 1;
  auto sheet = read_sheet(*bytes, page);
  if (!sheet) return unreadable(sheet.error().message);
  // Only the test is compared; the version and set found on the sheet are reported for the caller
  // to judge.
  if (args.contains("assessment") && args["assessment"].get<std::string>() != sheet->code.assessment)
    return unreadable("This sheet belongs to another test. Check it with that test.");
  OrderedJson answers = OrderedJson::array(), unsure = OrderedJson::array(), why = OrderedJson::array();
  for (size_t i = 0; i < sheet->items.size(); ++i) {
    const auto& item = sheet->items[i];
    // Null stands for a blank item and for a doubtful one alike; only the unsure list tells them
    // apart.
    answers.push_back(item.answer ? OrderedJson(*item.answer) : OrderedJson(nullptr));
    // The two lists run in parallel: with items 2 and 7 in doubt, unsure is [2, 7] and why[1]
    // explains item 7. Indexes count from 0.
    if (item.unsure) unsure.push_back(i), why.push_back(item.why);
  }
  OrderedJson answer{{"ok", true},
                     {"assessment", sheet->code.assessment},
                     {"version", sheet->code.version},
                     {"set", sheet->code.set},
                     {"learner", sheet->learner ? OrderedJson(*sheet->learner) : OrderedJson(nullptr)},
                     {"answers", std::move(answers)},
                     {"unsure", std::move(unsure)},
                     {"why", std::move(why)}};
  if (!sheet->learner) answer["learner_why"] = sheet->learner_why;
  answer["pages"] = sheet->pages;
  return answer;
}

}  // namespace

void add_sheet_commands(CommandTable& table) {
  // "items" is declared as Any, so layout_answer checks for itself that it is a list of whole
  // numbers.
  table.add({"answer_sheet_layout",
             {{"assessment", ArgType::Text},
              {"version", ArgType::Integer},
              {"set", ArgType::Text},
              {"items", ArgType::Any}},
             RunOn::Worker,
             layout_answer});
  // Both picture sources are optional here; picture_bytes takes "image" when both are given and
  // asks for a photo when neither is.
  table.add({"answer_sheet_read",
             {{"image", ArgType::Text, Required::No},
              {"path", ArgType::Text, Required::No},
              {"assessment", ArgType::Text, Required::No},
              {"page", ArgType::Integer, Required::No}},
             RunOn::Worker,
             read_answer});
}

}  // namespace lumevo::sheets
