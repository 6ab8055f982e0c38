#include "main/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumevo {
namespace {

TEST(CommandTable, TheSlidesWindowCallsNoCommandAndTheMainWindowCallsThemAll) {
  // The slides page (audience.html and its scripts) draws what the presenter
  // sends and closes itself; it asks the host for nothing.
  CommandTable table;
  add_missing_commands(table);
  ASSERT_FALSE(table.names().empty());
  for (const std::string& name : table.names()) {
    const Command* command = table.find(name);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->windows, std::vector<std::string>{"main"}) << name;
  }
}

}  // namespace
}  // namespace lumevo
