// A kept capture's file as the host reads it back: the ".cap" layout, its
// record, the WebP header inside and the record's time. Any bytes in the
// captures folder may be damaged or planted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "capture/capture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumevo::capture;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto opened = open_file(bytes)) {
    // What opens is written the same way again and opens to the same.
    auto again = open_file(encode_file(opened->record, opened->picture));
    if (!again || again->record.id != opened->record.id || again->record.at != opened->record.at ||
        again->record.width != opened->record.width || again->picture != opened->picture)
      __builtin_trap();
    (void)within_keep(opened->record.at, Clock::now());
    (void)id_allowed(opened->record.id);
  }
  if (auto picture = webp_size(bytes)) {
    if (size < 30) __builtin_trap();
  }
  if (auto at = parse_rfc3339(bytes)) {
    // A time that reads writes as one that reads to the same moment.
    if (parse_rfc3339(format_utc(*at)) != at) __builtin_trap();
  }
  (void)cut_page(bytes);
  return 0;
}
