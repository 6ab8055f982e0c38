// A small asset table made in the test from plain bytes, so tests say exactly
// which files exist instead of depending on what app/ holds today.
#pragma once

#include <brotli/encode.h>

#include <deque>
#include <initializer_list>
#include <map>
#include <string>

#include "main/assets.h"

namespace lumevo::testing {

inline std::string brotli(const std::string& bytes, int quality = 5) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

class TestAssets {
 public:
  TestAssets(const TestAssets&) = delete;
  TestAssets& operator=(const TestAssets&) = delete;

  TestAssets() = default;
  // Keys as the table stores them, with their leading "/".
  explicit TestAssets(const std::map<std::string, std::string>& files) {
    for (const auto& [key, bytes] : files) add(key, brotli(bytes), bytes.size());
  }
  TestAssets(std::initializer_list<std::pair<const std::string, std::string>> files)
      : TestAssets(std::map<std::string, std::string>(files)) {}

  // An entry whose stream and recorded size are given as they are.
  void add(const std::string& key, std::string stream, std::size_t original_size) {
    keys_.push_back(key);
    streams_.push_back(std::move(stream));
    const std::string& s = streams_.back();
    entries_[keys_.back()] = EmbeddedAsset{
        keys_.back(), reinterpret_cast<const unsigned char*>(s.data()), s.size(), original_size};
    sorted_.clear();
    for (const auto& entry : entries_) sorted_.push_back(entry.second);
    table_ = AssetTable(sorted_.data(), sorted_.size());
  }

  const AssetTable& table() const { return table_; }

 private:
  std::deque<std::string> keys_;
  std::deque<std::string> streams_;
  std::map<std::string_view, EmbeddedAsset> entries_;
  std::vector<EmbeddedAsset> sorted_;
  AssetTable table_{nullptr, 0};
};

}  // namespace lumevo::testing
