// The printers as CUPS knows them (libcups): the scheduler named by
// CUPS_SERVER, client.conf or the system's own.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether the USB printer a queue prints to is among the devices the usb
// backend lists now. Both addresses are as CUPS writes them; maker and model
// must match exactly and the serial number, when the queue names one, too. The
// rest of the query (such as "interface=1") says how the printer is reached,
// not which printer it is, and can differ between the time the queue was made
// and now.
bool usb_device_present(std::string_view queue_uri, const std::vector<std::string>& devices);

// The Windows paper number of a standard size, from its PWG media name (or,
// for a name of the printer's own, its size in hundredths of a millimetre);
// 0 when Windows has no number for it.
int windows_paper_number(std::string_view keyword, int width, int height);

}  // namespace lumevo::print
