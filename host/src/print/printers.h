// The printers: what the system's print service knows about each printer, in
// the record the pages read, and the one way a finished PDF goes to paper.
//
// This interface is all the rest of the host knows about the print service.
// On Linux it is CUPS (cups_printers.cpp); a Windows build fills the same
// records from the spooler. Every call blocks on the print service (seconds
// for a slow network printer): call from a worker thread, never from the
// event loop.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace lumevo::print {

// Sizes are in tenths of a millimetre, portrait (width <= height as the
// service gives them), as the pages store them.
struct Paper {
  int id = 0;        // the Windows paper number for a standard size, else 1000 upward
  std::string name;  // the print service's localized name, or empty
  int width = 0;
  int height = 0;
  std::string keyword;  // the service's own name for the size (CUPS: a PWG media name)
};

// A paper source (tray, feeder) or a paper type. The pages see only `id` and
// `name`; the id is a number as on Windows (its bin and media-type numbers
// where one has the same meaning, else 256 upward in the printer's order), and
// `keyword` is what goes to the printer with the job.
struct Source {
  int id = 0;
  std::string name;
  std::string keyword;
};
using Media = Source;

// One printer, field by field in the order the pages read them.
struct Printer {
  std::string name;
  bool ready = false;
  std::string state;                   // "Ready", "Paper jam", ...
  std::optional<std::string> warning;  // "Ink or toner is low" on a ready printer
  bool is_default = false;
  bool test = false;
  bool color = false;
  bool duplex = false;
  bool collate = false;
  bool landscape = true;
  std::vector<Paper> papers;
  bool custom = false;
  std::array<int, 2> custom_min{0, 0};  // [width, height], [0, 0] when the printer gives none
  std::array<int, 2> custom_max{0, 0};
  std::vector<Source> sources;
  std::vector<Media> media;
  bool quality = false;                         // draft and high can be asked for
  std::vector<std::array<int, 2>> resolutions;  // [x, y] dots per inch
};

// The printer record exactly as `printers_list` answers it.
OrderedJson to_json(const Printer& printer);

// Ready printers first, the default first among them, then by name in lower
// case; equals keep their order.
void sort_printers(std::vector<Printer>& printers);

enum class Sides { one_sided, long_edge, short_edge };
enum class Quality { normal, draft, high };

// What goes to the printer with one job. A job carries all of it, so no
// printer default is changed for the length of a job (the Windows build has
// to change and restore the driver's defaults instead).
struct JobSettings {
  std::string title;  // the job's name in the printer's queue
  int copies = 1;     // 1..99
  bool collate = false;
  std::string page_ranges;  // "1-3,5" with no white space; empty: every page
  Sides sides = Sides::one_sided;
  bool color = false;  // false: grey scale
  // The paper: one of the printer's sizes by its keyword, or a size given by
  // its dimensions (hundredths of a millimetre, portrait), or neither for the
  // paper the printer has in force.
  std::string media;
  std::optional<std::array<int, 2>> custom_size;
  std::string source;  // a Source keyword; empty: the printer's choice
  std::string type;    // a Media keyword; empty: the printer's choice
  Quality quality = Quality::normal;
  std::optional<std::array<int, 2>> resolution;  // dots per inch; replaces quality when set
  // The PDF's pages already carry their orientation; this is kept for the
  // record and for print services that need it said.
  bool landscape = false;
};

class Printers {
 public:
  virtual ~Printers() = default;

  // Every printer the print service knows, sorted. A print service that is
  // not running is an empty list; an Error means the enumeration itself
  // could not run.
  virtual Result<std::vector<Printer>> list() = 0;

  // Hands one PDF to the printer as one job with `settings`. Answers once the
  // print service has the whole job; its failures are the teacher's texts
  // below (kTextNotAvailable, kTextProblem, kTextNoAnswer).
  virtual Result<void> submit(const std::string& printer, std::string_view pdf,
                              const JobSettings& settings) = 0;
};

inline constexpr std::string_view kTextNotAvailable =
    "The printer is not available. Check that it is connected and switched on, then try again.";
inline constexpr std::string_view kTextProblem =
    "The printer reported a problem. Check the printer, then try again.";
inline constexpr std::string_view kTextNoAnswer = "The printer did not answer.";

// The answer of `printers_list`: { printers: [record, ...] }.
Result<OrderedJson> printers_list(Printers& printers);

}  // namespace lumevo::print
