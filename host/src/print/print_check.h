// A print job checked against the printer it is for, before anything is sent:
// the first thing the printer cannot do answers its sentence; a job that fits
// becomes the web view's layout settings and the settings that go to the
// printer with the job.
#pragma once

#include "core/result.h"
#include "print/print_job.h"
#include "print/printers.h"

namespace lumevo::print {

struct CheckedJob {
  PrintSettings layout;  // how the PDF is laid out: the job's sheet, every page
  JobSettings job;       // what travels with the PDF to the printer
};

// In this order: paper, source, paper type, quality, colour, two sides, then
// the page list and paper size of the conversion.
Result<CheckedJob> check_job(const PrintJob& job, const Printer& printer);

// "dpi:600x600" as [600, 600]; nothing for any other text ("dpi:600" included).
std::optional<std::array<int, 2>> parse_resolution(std::string_view quality);

}  // namespace lumevo::print
