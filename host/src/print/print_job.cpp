#include "print/print_job.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/utf8.h"

namespace lumevo::print {
namespace {

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The record's field as a whole number. JavaScript sends 3 as 3 or 3.0; a
// fraction, a text or a number past what a double holds exactly is not one.
std::optional<std::int64_t> whole_number(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    return n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  constexpr double kLimit = 9007199254740992.0;  // 2^53
  if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kLimit)
    return std::nullopt;
  return static_cast<std::int64_t>(number);
}

// Reads the fields of one record, naming the command and the record in every
// refusal, in the words the command bridge uses for its arguments.
class Fields {
 public:
  Fields(const Json& record, std::string_view command, std::string_view owner)
      : record_(record), command_(command), owner_(owner) {}

  std::optional<Error> error;

  std::string text(const char* name) {
    const Json* v = find(name, "a text");
    if (v == nullptr) return {};
    if (!v->is_string()) return refuse(name, "a text"), std::string();
    return v->get<std::string>();
  }

  bool flag(const char* name) {
    const Json* v = find(name, "true or false");
    if (v == nullptr) return false;
    if (!v->is_boolean()) return refuse(name, "true or false"), false;
    return v->get<bool>();
  }

  std::int64_t number(const char* name) {
    const Json* v = find(name, "a whole number");
    if (v == nullptr) return 0;
    auto n = whole_number(*v);
    if (!n) return refuse(name, "a whole number"), 0;
    return *n;
  }

  // Absent and null both mean "none".
  std::optional<std::int64_t> maybe_number(const char* name) {
    if (error) return std::nullopt;
    auto it = record_.find(name);
    if (it == record_.end() || it->is_null()) return std::nullopt;
    auto n = whole_number(*it);
    if (!n) refuse(name, "a whole number or null");
    return n;
  }

  const Json* record(const char* name) {
    const Json* v = find(name, "a record");
    if (v != nullptr && !v->is_object()) return refuse(name, "a record"), nullptr;
    return v;
  }

 private:
  const Json* find(const char* name, std::string_view needed) {
    if (error) return nullptr;
    auto it = record_.find(name);
    if (it == record_.end()) {
      error = make_error("The command " + in_quotes(command_) + " needs the " + owner_ + "'s " +
                         in_quotes(name) + " (" + std::string(needed) + ").");
      return nullptr;
    }
    return &*it;
  }

  void refuse(const char* name, std::string_view needed) {
    if (error) return;
    error = make_error("For the command " + in_quotes(command_) + ", the " + owner_ + "'s " +
                       in_quotes(name) + " must be " + std::string(needed) + ".");
  }

  const Json& record_;
  std::string command_;
  std::string owner_;
};

JobPaper paper_fields(Fields& f) {
  JobPaper paper;
  paper.id = f.maybe_number("id");
  paper.width = f.number("width");
  paper.height = f.number("height");
  return paper;
}

// Unicode's White_Space characters: a page list typed or pasted may carry any.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The text without its white space; nothing when it is not UTF-8.
std::optional<std::string> without_white_space(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = utf8::decode(text, i);
    if (!c) return std::nullopt;
    if (!is_white_space(c->value)) out.append(text.substr(i, c->length));
    i += c->length;
  }
  return out;
}

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A page number: digits with an optional "+", at least 1, within 32 bits.
std::optional<std::uint32_t> page_number(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

Result<void> fill_paper(PrintSettings& settings, const JobPaper& paper) {
  const auto shorter = std::min(paper.width, paper.height);
  const auto longer = std::max(paper.width, paper.height);
  settings.page_width = static_cast<double>(shorter) / 254.0;
  settings.page_height = static_cast<double>(longer) / 254.0;
  if (!(settings.page_width > 0) || !(settings.page_height > 0))
    return make_error(std::string(message::kPaperMissing));
  return {};
}

}  // namespace

Result<PrintJob> read_print_job(const Json& record, std::string_view command) {
  if (!record.is_object())
    return make_error("For the command " + in_quotes(command) +
                      ", the argument \"job\" must be a record.");
  Fields f(record, command, "job");
  PrintJob job;
  job.printer = f.text("printer");
  job.copies = f.number("copies");
  job.collate = f.flag("collate");
  job.pages = f.text("pages");
  job.color = f.flag("color");
  job.duplex = f.text("duplex");
  job.landscape = f.flag("landscape");
  if (const Json* paper = f.record("paper"); paper != nullptr) {
    Fields pf(*paper, command, "paper");
    job.paper = paper_fields(pf);
    if (pf.error && !f.error) f.error = pf.error;
  }
  job.source = f.maybe_number("source");
  job.media = f.maybe_number("media");
  job.quality = f.text("quality");
  if (f.error) return *f.error;
  return job;
}

Result<JobPaper> read_paper(const Json& record, std::string_view command,
                            std::string_view argument) {
  if (!record.is_object())
    return make_error("For the command " + in_quotes(command) + ", the argument " +
                      in_quotes(argument) + " must be a record.");
  Fields f(record, command, std::string(argument));
  JobPaper paper = paper_fields(f);
  if (f.error) return *f.error;
  return paper;
}

std::optional<std::string> clean_page_list(std::string_view pages) {
  auto cleaned = without_white_space(pages);
  if (!cleaned) return std::nullopt;
  if (cleaned->empty()) return std::string();
  // Written back plainly ("+3" and "03" as 3): the browser and the print
  // service each parse page ranges their own way, and agree on plain digits.
  std::string out;
  for (std::string_view part : split(*cleaned, ',')) {
    auto pieces = split(part, '-');
    if (pieces.size() > 2) return std::nullopt;
    auto first = page_number(pieces[0]);
    if (!first) return std::nullopt;
    if (!out.empty()) out += ',';
    out += std::to_string(*first);
    if (pieces.size() == 2) {
      auto last = page_number(pieces[1]);
      if (!last || *last < *first) return std::nullopt;
      out += '-' + std::to_string(*last);
    }
  }
  return out;
}

Sides sides_of(std::string_view duplex) {
  if (duplex == "long") return Sides::long_edge;
  if (duplex == "short") return Sides::short_edge;
  return Sides::one_sided;
}

Result<PrintSettings> convert_job(const PrintJob& job, PaperSize paper_size) {
  PrintSettings settings;
  auto pages = clean_page_list(job.pages);
  if (!pages) return make_error(std::string(message::kPageList));
  settings.page_ranges = std::move(*pages);
  if (auto filled = fill_paper(settings, job.paper); !filled) return filled.error();
  settings.paper_size = paper_size;
  settings.copies = static_cast<int>(std::clamp<std::int64_t>(job.copies, 1, 99));
  settings.collate = job.collate;
  settings.color = job.color;
  settings.landscape = job.landscape;
  settings.sides = sides_of(job.duplex);
  return settings;
}

Result<PrintSettings> settings_for_paper(const JobPaper& paper) {
  PrintSettings settings;
  if (auto filled = fill_paper(settings, paper); !filled) return filled.error();
  return settings;
}

}  // namespace lumevo::print
