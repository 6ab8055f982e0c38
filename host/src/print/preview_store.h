// The PDFs of the last preview of each run, kept so that every page picture
// the preview needs (at any zoom) is drawn from them without laying the
// documents out again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lumevo::print {

// Shared read-only between the store and the pages being drawn from it, so a
// clear or a replacement never pulls the bytes from under a drawing.
using PdfBytes = std::shared_ptr<const std::string>;

// Any thread. The lock is held only to look up, put or clear.
class PreviewStore {
 public:
  // Replaces the entry of `run`; the other runs' entries stay.
  void put(std::uint32_t run, std::string key, PdfBytes pdf);

  // The bytes of `run` when it was laid out for `key`; nothing when the run
  // is not kept or was laid out for another key (the page has moved on).
  std::optional<PdfBytes> find(std::uint32_t run, const std::string& key) const;

  void clear();
  std::size_t size() const;

 private:
  struct Entry {
    std::string key;
    PdfBytes pdf;
  };
  mutable std::mutex mutex_;
  std::map<std::uint32_t, Entry> entries_;
};

}  // namespace lumevo::print
