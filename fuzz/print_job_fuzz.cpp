// A print job as the page sends it (the record, its page list, its paper) and
// its check against a printer, plus the page count read from a PDF's bytes.
// The first byte picks what the rest is.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "print/pdf_pages.h"
#include "print/print_check.h"
#include "print/print_job.h"
#include "print/printers.h"

namespace {

const lumevo::print::Printer& colour_printer() {
  static const lumevo::print::Printer printer = [] {
    lumevo::print::Printer p;
    p.name = "Office";
    p.ready = true;
    p.state = "Ready";
    p.color = p.duplex = p.collate = p.custom = p.quality = true;
    p.papers = {{9, "A4", 2100, 2970, "iso_a4_210x297mm"},
                {1, "Letter", 2159, 2794, "na_letter_8.5x11in"},
                {14, "8.5 x 13 in", 2159, 3302, "na_foolscap_8.5x13in"}};
    p.custom_min = {762, 1270};
    p.custom_max = {2159, 3556};
    p.sources = {{7, "Automatic", "auto"}, {2, "Tray 2", "tray-2"}};
    p.media = {{1, "Plain paper", "stationery"}, {256, "Glossy", "photographic-glossy"}};
    p.resolutions = {{300, 300}, {600, 600}};
    return p;
  }();
  return printer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  namespace print = lumevo::print;

  switch (data[0] % 3) {
    case 0: {
      // A page list that reads is written plainly, and reads the same again.
      if (auto clean = print::clean_page_list(rest)) {
        auto again = print::clean_page_list(*clean);
        if (!again || *again != *clean) __builtin_trap();
      }
      break;
    }
    case 1: {
      const lumevo::Json record = lumevo::Json::parse(rest, nullptr, false);
      if (record.is_discarded()) return 0;
      auto job = print::read_print_job(record, "print_document");
      if (!job) return 0;
      if (auto checked = print::check_job(*job, colour_printer())) {
        // Nothing leaves the check that the printer cannot take.
        if (checked->job.copies < 1 || checked->job.copies > 99) __builtin_trap();
      }
      (void)print::convert_job(*job, print::PaperSize::Use);
      break;
    }
    default:
      (void)print::count_pdf_pages(rest);
      break;
  }
  return 0;
}
