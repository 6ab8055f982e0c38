// The host from start to end: configuration, commands, app protocol, the main
// window, the start-up hook, the event loop and the rule that ends it.
#pragma once

#include <string>

#include "main/options.h"

namespace lumevo {

// How a run ended: the process's exit code and, when a failure stopped
// Lumevo, the text that says why.
struct RunEnd {
  int exit_code = 0;
  std::string failure;
};

// Runs Lumevo to the end. A failure is printed on standard error as it
// happens; the caller shows it to the teacher once everything has stopped.
RunEnd run_lumevo(const StartOptions& options);

}  // namespace lumevo
