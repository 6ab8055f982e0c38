// The printers as CUPS knows them (libcups): the scheduler named by
// CUPS_SERVER, client.conf or the system's own.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "print/printers.h"

namespace lumevo::print {

// How long the scheduler may keep silent before a call gives up.
struct CupsLimits {
  std::chrono::milliseconds list{30'000};  // reading the printers
  std::chrono::milliseconds job{600'000};  // each step of handing over a job
};

std::unique_ptr<Printers> make_cups_printers(CupsLimits limits = {});

// The state words, read from the printer's IPP state (3 idle, 4 processing,
// 5 stopped), its `printer-state-reasons` keywords and whether it accepts jobs.
struct StateWords {
  bool ready = false;
  std::string state;
  std::optional<std::string> warning;
};
StateWords state_words(int printer_state, std::string_view reasons, bool accepting_jobs);

// The Windows paper number of a standard size, from its PWG media name (or,
// for a name of the printer's own, its size in hundredths of a millimetre);
// 0 when Windows has no number for it.
int windows_paper_number(std::string_view keyword, int width, int height);

}  // namespace lumevo::print
