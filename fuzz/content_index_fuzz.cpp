// The content store's index.json as read back at start, and the content
// answer as the lesson download reads it: its file list, the signature over
// that list, and its load lists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "content/content_index.h"
#include "content/file_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // A stored index reads back the same after it is written again.
  if (auto index = lumevo::parse_index(text)) {
    const std::string line = lumevo::index_line(*index);
    auto again = lumevo::parse_index(line);
    if (!again || !(*again == *index)) __builtin_trap();
  }

  const lumevo::Json answer = lumevo::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (answer.is_discarded()) return 0;
  const lumevo::Json& files =
      answer.is_object() && answer.contains("files") ? answer["files"] : answer;
  const auto listed = lumevo::listed_files(files);
  if (auto message = lumevo::file_list_message(listed)) {
    // One line per file: a path or digest with a line break is refused above.
    std::size_t lines = 0;
    for (const char c : *message) lines += c == '\n';
    if (lines != listed.size()) __builtin_trap();
  }
  static const lumevo::ListTrust unsigned_only{};
  (void)lumevo::check_file_list(unsigned_only, answer, listed, "https://lessons.example");
  (void)lumevo::check_file_list(unsigned_only, answer, listed, "http://127.0.0.1:8080");
  if (auto date = lumevo::list_date(answer)) {
    if (!lumevo::is_list_date(*date)) __builtin_trap();
  }
  if (answer.is_object()) {
    const lumevo::Json none;
    const auto field = [&](const char* name) -> const lumevo::Json& {
      return answer.contains(name) ? answer[name] : none;
    };
    (void)lumevo::signed_list_message(field("version"), field("date"), field("load"), listed);
  }

  const lumevo::Json& load =
      answer.is_object() && answer.contains("load") ? answer["load"] : answer;
  const lumevo::LoadLists lists = lumevo::load_lists_from(load);
  // Only lesson keys ever reach a load list.
  for (const auto* list : {&lists.index, &lists.audience})
    for (const auto& entry : *list)
      if (!lumevo::is_lesson_key(entry.path)) __builtin_trap();
  return 0;
}
