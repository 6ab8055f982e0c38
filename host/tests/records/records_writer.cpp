// Writes one record into the store of a data folder, says so on standard
// output, then waits to be killed: what the page was told is saved must be
// there when Lumevo starts again.
#include <unistd.h>

#include <cstdio>

#include "records/record_store.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  lumevo::records::RecordStore store;
  if (!store.open(argv[1])) return 3;
  auto saved = store.write(argv[2], argv[3]);
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return 4;
  }
  std::printf("saved\n");
  std::fflush(stdout);
  for (;;) ::pause();
}
