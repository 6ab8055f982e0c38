// Answer sheets on the command bridge: answer_sheet_layout (where the page
// draws a set's sheet, with its code's modules) and answer_sheet_read (a photo
// or a scanned page read back into answers).
#pragma once

#include "commands/commands.h"

namespace lumevo::sheets {

void add_sheet_commands(CommandTable& table);

}  // namespace lumevo::sheets
