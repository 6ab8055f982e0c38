// lumevo: lesson presentations and handouts for the DepEd TechPro Hospitality
// and Tourism electives.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/options.h"
#include "main/startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  auto options = lumevo::parse_options(args, set("DISPLAY") || set("WAYLAND_DISPLAY"));
  if (!options) {
    std::fprintf(stderr, "lumevo: %s\n%s", options.error().message.c_str(), lumevo::usage().c_str());
    return 2;
  }
  if (options->data_dir) ::setenv("LUMEVO_DATA_DIR", options->data_dir->c_str(), 1);
  return lumevo::run_lumevo(*options);
}
