#include "print/print_commands.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/base64.h"
#include "core/log.h"
#include "print/pdf_pages.h"
#include "print/print_check.h"

namespace lumevo::print {
namespace {

constexpr const char* kArea = "print";
constexpr std::string_view kStale = "stale";
constexpr std::string_view kNoSuchPage = "There is no such page.";
constexpr std::string_view kPreviewFailed = "The preview could not be made: ";
constexpr std::string_view kDrawFailed = "The page could not be drawn: ";
constexpr int kMinPicture = 200;
constexpr int kMaxPicture = 2000;

Error text(std::string_view sentence) { return make_error(std::string(sentence)); }

// A run number: the page counts its runs from 0 in an unsigned 32-bit number.
Result<std::uint32_t> read_run(const Json& args, std::string_view command) {
  const auto run = args.at("run").get<std::int64_t>();
  if (run < 0 || run > std::numeric_limits<std::uint32_t>::max())
    return make_error("For the command \"" + std::string(command) +
                      "\", the argument \"run\" must be a whole number from 0 to 4294967295.");
  return static_cast<std::uint32_t>(run);
}

// Every page of the job, one copy on one side, on the job's paper: what the
// preview shows and the count counts, whatever the page list says.
Result<PrintSettings> layout_settings(const PrintJob& job) {
  auto settings = convert_job(job, PaperSize::Use);
  if (!settings) return settings.error();
  settings->page_ranges.clear();
  settings->copies = 1;
  settings->sides = Sides::one_sided;
  return settings;
}

Result<std::string> lay_out(const PdfOutput& pdf, const Json& args, std::string_view command) {
  auto job = read_print_job(args.at("job"), command);
  if (!job) return job.error();
  auto settings = layout_settings(*job);
  if (!settings) return settings.error();
  auto bytes = pdf.bytes(*settings);
  if (!bytes) return bytes.error();
  if (bytes->empty()) return text(message::kNotLaidOut);
  return bytes;
}

struct PreviewCommands {
  explicit PreviewCommands(PrintServices s) : services(std::move(s)), pdf(services.main_page) {}
  PrintServices services;
  PdfOutput pdf;
  PreviewStore store;
};

Result<OrderedJson> preview(PreviewCommands& c, const Json& args) {
  auto run = read_run(args, "print_preview");
  if (!run) return run.error();
  auto bytes = lay_out(c.pdf, args, "print_preview");
  if (!bytes) return bytes.error();
  auto summary = summarize_pdf(*bytes);
  if (!summary) return make_error(std::string(kPreviewFailed) + summary.error().message);
  c.store.put(*run, args.at("key").get<std::string>(),
              std::make_shared<const std::string>(std::move(bytes).value()));
  return OrderedJson{
      {"pages", summary->pages}, {"width", summary->width}, {"height", summary->height}};
}

Result<OrderedJson> preview_page(PreviewCommands& c, const Json& args) {
  auto run = read_run(args, "print_preview_page");
  if (!run) return run.error();
  auto pdf = c.store.find(*run, args.at("key").get<std::string>());
  if (!pdf) return text(kStale);
  const auto page = args.at("page").get<std::int64_t>();
  if (page < 1) return text(kNoSuchPage);
  const int width = picture_width(args.at("width").get<std::int64_t>());
  const int number =
      static_cast<int>(std::min<std::int64_t>(page, std::numeric_limits<int>::max()));
  auto png = draw_pdf_page(**pdf, number, width);
  if (!png) return make_error(std::string(kDrawFailed) + png.error().message);
  return OrderedJson(std::string(kPngAddress) + base64_encode(*png));
}

Result<OrderedJson> page_count(PreviewCommands& c, const Json& args) {
  auto bytes = lay_out(c.pdf, args, "print_page_count");
  if (!bytes) return bytes.error();
  return OrderedJson(count_pdf_pages(*bytes));
}

Result<OrderedJson> list_printers(PreviewCommands& c) {
  return printers_list(*c.services.printers);
}

Result<OrderedJson> print_document(PreviewCommands& c, const Json& args) {
  auto job = read_print_job(args.at("job"), "print_document");
  if (!job) return job.error();
  // Read afresh: a printer switched off, renamed or removed since the panel
  // opened is found out here, before anything is laid out or sent.
  auto printers = c.services.printers->list();
  if (!printers) return printers.error();
  auto printer = std::find_if(printers->begin(), printers->end(),
                              [&](const Printer& p) { return p.name == job->printer; });
  if (printer == printers->end()) return text(kNoSuchPrinter);
  auto checked = check_job(*job, *printer);
  if (!checked) return checked.error();
  // Every page is laid out, so page numbers and "of N" footers count the whole
  // document; the page list goes to the printer with the job.
  PrintSettings layout = checked->layout;
  layout.page_ranges.clear();
  auto pdf = c.pdf.bytes(layout);
  if (!pdf) return pdf.error();
  if (pdf->empty()) return text(message::kNotLaidOut);
  if (auto sent = c.services.printers->submit(printer->name, *pdf, checked->job); !sent)
    return sent.error();
  log::info(kArea, "a job of " + std::to_string(pdf->size()) + " bytes went to " + printer->name);
  return OrderedJson{{"ok", true}, {"printer", printer->name}, {"pdf", nullptr}};
}

Result<OrderedJson> save_notes(PreviewCommands& c, const Json& args) {
  // The paper is read first only as a record: a size that is missing is
  // refused after the teacher has chosen the file, as the teacher expects
  // the dialog before anything else.
  auto paper = read_paper(args.at("paper"), "save_notes_pdf", "paper");
  if (!paper) return paper.error();
  if (!c.services.dialog) return make_error("No save dialog could be shown.");
  SaveRequest request{"Save as PDF", pdf_file_name(args.at("name").get<std::string>()),
                      "PDF document", "*.pdf",
                      c.services.parent_window ? c.services.parent_window() : std::string()};
  auto chosen = c.services.dialog->ask(request, c.services.stop);
  if (!chosen) return chosen.error();
  if (!*chosen) return OrderedJson{{"ok", false}, {"cancelled", true}};
  auto settings = settings_for_paper(*paper);
  if (!settings) return settings.error();
  // Notes go out as the teacher reads them: upright, in colour, every page.
  settings->paper_size = PaperSize::Use;
  if (auto written = c.pdf.file(*settings, **chosen); !written) return written.error();
  log::info(kArea, "notes saved as " + (*chosen)->string());
  return OrderedJson{{"ok", true}, {"path", (*chosen)->string()}};
}

}  // namespace

int picture_width(std::int64_t asked) {
  return static_cast<int>(std::clamp<std::int64_t>(asked, kMinPicture, kMaxPicture));
}

std::string pdf_file_name(std::string_view name) {
  // Only a file name is offered: a folder in it would choose the place for
  // the teacher.
  if (auto slash = name.find_last_of('/'); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  std::string file(name);
  std::string ending = file.size() >= 4 ? file.substr(file.size() - 4) : std::string();
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (ending != ".pdf") file += ".pdf";
  return file;
}

void add_print_commands(CommandTable& table, PrintServices services) {
  auto c = std::make_shared<PreviewCommands>(std::move(services));
  const std::vector<ArgSpec> job_only{{"job", ArgType::Record}};
  table.add(
      Command{"printers_list", {}, RunOn::Worker, [c](const Json&) { return list_printers(*c); }});
  table.add(Command{"print_document", job_only, RunOn::Worker,
                    [c](const Json& args) { return print_document(*c, args); }});
  table.add(Command{"print_preview",
                    {{"job", ArgType::Record}, {"run", ArgType::Integer}, {"key", ArgType::Text}},
                    RunOn::Worker,
                    [c](const Json& args) { return preview(*c, args); }});
  table.add(Command{"print_preview_page",
                    {{"run", ArgType::Integer},
                     {"key", ArgType::Text},
                     {"page", ArgType::Integer},
                     {"width", ArgType::Integer}},
                    RunOn::Worker,
                    [c](const Json& args) { return preview_page(*c, args); }});
  table.add(
      Command{"print_preview_clear", {}, RunOn::Loop, [c](const Json&) -> Result<OrderedJson> {
                c->store.clear();
                return OrderedJson();
              }});
  table.add(Command{"print_page_count", job_only, RunOn::Worker,
                    [c](const Json& args) { return page_count(*c, args); }});
  table.add(Command{"save_notes_pdf",
                    {{"name", ArgType::Text}, {"paper", ArgType::Record}},
                    RunOn::Worker,
                    [c](const Json& args) { return save_notes(*c, args); }});
}

}  // namespace lumevo::print
