#include "main/assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace lumevo {

namespace {

// Keys are stored with their leading "/"; callers may leave it off.
std::string_view bare(std::string_view key) {
  if (!key.empty() && key.front() == '/') key.remove_prefix(1);
  return key;
}

}  // namespace

AssetTable::AssetTable(const EmbeddedAsset* assets, std::size_t count)
    : assets_(assets), count_(assets ? count : 0) {}

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  const std::string_view wanted = bare(key);
  const EmbeddedAsset* end = assets_ + count_;
  // Every stored key begins with "/", so ordering by the rest is the same order.
  const EmbeddedAsset* it = std::lower_bound(
      assets_, end, wanted,
      [](const EmbeddedAsset& asset, std::string_view k) { return bare(asset.key) < k; });
  if (it == end || bare(it->key) != wanted) return nullptr;
  return it;
}

bool AssetTable::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const EmbeddedAsset* asset = find(key);
  if (!asset) return std::nullopt;
  std::string bytes(asset->original_size, '\0');
  std::size_t decoded = bytes.size();
  // The buffer is exactly the recorded size: a stream that decodes to more or
  // less than that is as damaged as one that does not decode at all.
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      asset->size, asset->data, &decoded, reinterpret_cast<uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset->original_size) {
    return std::nullopt;
  }
  return bytes;
}

std::vector<std::string_view> AssetTable::keys() const {
  std::vector<std::string_view> out;
  out.reserve(count_);
  for (std::size_t i = 0; i < count_; ++i) out.push_back(assets_[i].key);
  return out;
}

}  // namespace lumevo
