#include "print/preview_store.h"

#include <utility>

namespace lumevo::print {

void PreviewStore::put(std::uint32_t run, std::string key, PdfBytes pdf) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(run, Entry{std::move(key), std::move(pdf)});
}

std::optional<PdfBytes> PreviewStore::find(std::uint32_t run, const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(run);
  if (it == entries_.end() || it->second.key != key) return std::nullopt;
  return it->second.pdf;
}

void PreviewStore::clear() {
  // Destroyed outside the lock: the last holder of a large PDF frees it.
  std::map<std::uint32_t, Entry> gone;
  {
    std::lock_guard lock(mutex_);
    gone.swap(entries_);
  }
}

std::size_t PreviewStore::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace lumevo::print
