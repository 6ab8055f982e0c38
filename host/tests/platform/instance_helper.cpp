// A Lumevo's start as far as the data folder's lock: the first says "held"
// and prints each command line handed to it; a later one hands its own over
// and ends with 0, as lumevo does.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::vector<std::string> args(argv + 2, argv + argc);
  auto lock = lumevo::claim_instance(argv[1], args, [](std::vector<std::string> got) {
    for (const auto& a : got) std::printf("%s ", a.c_str());
    std::printf("\n");
    std::fflush(stdout);
  });
  if (!lock) {
    std::fprintf(stderr, "%s\n", lock.error().message.c_str());
    return 1;
  }
  if (!*lock) return 0;
  std::printf("held\n");
  std::fflush(stdout);
  for (;;) ::pause();
}
