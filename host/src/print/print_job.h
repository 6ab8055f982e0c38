// The print job a page sends with every layout and print, and what it becomes
// for the web view: paper in inches, a page list the browser accepts, copies
// held to what a printer takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "print/printers.h"

namespace lumevo::print {

// The teacher-facing sentences of a job that does not fit.
namespace message {
inline constexpr std::string_view kPageList =
    "Write the pages as numbers and ranges, for example 1-3, 5.";
inline constexpr std::string_view kPaperSize = "This printer does not have that paper size.";
inline constexpr std::string_view kPaperDimensions =
    "This printer cannot print on paper of that size.";
inline constexpr std::string_view kSource = "This printer does not have that paper source.";
inline constexpr std::string_view kMedia = "This printer does not have that paper type.";
inline constexpr std::string_view kQuality = "This printer does not have that quality.";
inline constexpr std::string_view kColor = "This printer prints in black and white only.";
inline constexpr std::string_view kDuplex = "This printer does not print on both sides by itself.";
inline constexpr std::string_view kPaperMissing = "The paper size is missing.";
}  // namespace message

// A sheet in tenths of a millimetre. `id` is the printer's own paper number;
// without one the sheet is known by its dimensions only.
struct JobPaper {
  std::optional<std::int64_t> id;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

struct PrintJob {
  std::string printer;
  std::int64_t copies = 1;
  bool collate = true;
  std::string pages;  // "1-3, 5"; empty for every page
  bool color = true;
  std::string duplex;  // "none", "long", "short"; anything else is one side
  bool landscape = false;
  JobPaper paper;
  std::optional<std::int64_t> source;
  std::optional<std::int64_t> media;
  std::string quality;  // "", "normal", "draft", "high" or "dpi:<x>x<y>"
};

// Reads a job record as the page sends it. Nullable fields may also be left
// out; anything else missing or of another type is refused with a sentence
// that names the command and the field.
Result<PrintJob> read_print_job(const Json& record, std::string_view command);

// Reads a paper record { id, width, height }; `id` may be null or absent.
Result<JobPaper> read_paper(const Json& record, std::string_view command,
                            std::string_view argument);

enum class PaperSize { Use, PrinterDefault };

// What the web view needs to lay out or print a job. The sheet is always
// described upright; `landscape` turns it.
struct PrintSettings {
  double page_width = 0;   // inches, the shorter side
  double page_height = 0;  // inches, the longer side
  PaperSize paper_size = PaperSize::Use;
  std::string page_ranges;  // "1-3,5"; empty for every page
  int copies = 1;
  bool collate = true;
  bool color = true;
  bool landscape = false;
  Sides sides = Sides::one_sided;
};

// The page list without white space, each number written plainly, or nothing
// when it is not numbers and ranges ("3-1", "0", "1,,2", "5-" are not).
std::optional<std::string> clean_page_list(std::string_view pages);

// The job as web view settings, or the sentence that says what is wrong with
// its page list or paper.
Result<PrintSettings> convert_job(const PrintJob& job, PaperSize paper_size);

// The sheet of a paper record as upright inches, or "The paper size is missing.".
Result<PrintSettings> settings_for_paper(const JobPaper& paper);

Sides sides_of(std::string_view duplex);

}  // namespace lumevo::print
