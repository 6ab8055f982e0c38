// The front end, stored Brotli-compressed inside the executable by a build
// step (host/tools/embed) and decompressed per request.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumevo {

struct EmbeddedAsset {
  std::string_view key;         // "/js/app.js"
  const unsigned char* data;    // Brotli stream
  std::size_t size;
  std::size_t original_size;
};

class AssetTable {
 public:
  AssetTable(const EmbeddedAsset* assets, std::size_t count);

  // The asset of that key ("/js/app.js" or "js/app.js"), decompressed; nothing
  // when the table has no such key or its stream is damaged.
  std::optional<std::string> get(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::vector<std::string_view> keys() const;

 private:
  const EmbeddedAsset* find(std::string_view key) const;
  const EmbeddedAsset* assets_;  // sorted by key
  std::size_t count_;
};

// The table compiled into this executable.
const AssetTable& embedded_assets();

}  // namespace lumevo
