// The lessons folder's manifest.json, as the service reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = lumevo::service::parse_manifest(text);
  if (!manifest) {
    if (manifest.error().message.empty()) __builtin_trap();
    return 0;
  }
  // What was read is written back as the content answer's load lists, and
  // reads back the same.
  lumevo::OrderedJson lists{{"index", lumevo::OrderedJson::array()},
                            {"audience", lumevo::OrderedJson::array()}};
  for (const auto& entry : manifest->index) lists["index"].push_back(to_json(entry));
  for (const auto& entry : manifest->audience) lists["audience"].push_back(to_json(entry));
  const std::string again =
      lumevo::OrderedJson{{"version", manifest->version}, {"load", lists}}.dump();
  auto reread = lumevo::service::parse_manifest(again);
  if (!reread || reread->version != manifest->version ||
      reread->index.size() != manifest->index.size() ||
      reread->audience.size() != manifest->audience.size())
    __builtin_trap();
  return 0;
}
