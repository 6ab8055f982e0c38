/*
 * Keeps captures as one ".cap" file each in a folder and deletes those that are damaged, past
 * their time or beyond the newest 60. The public methods take mutex_ before touching the folder,
 * and the two ending in _locked expect it to be held already. An unset folder makes folder_locked
 * fail, and the caller passes that error on. The folder is the only list there is: tidy reads it
 * afresh on each call, and it also runs after each successful keep.
 */
#include "capture/capture_store.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/log.h"
#include "platform/atomic_file.h"

namespace lumevo::capture {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kArea = "capture";
// A ".cap" is a record and a picture of at most 280,000 bytes; a much larger
// file was not written by us and is not read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

std::optional<std::string> read_all(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // The size is tested before any byte is read, so a huge file costs no memory.
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

void drop(const fs::path& file, std::string_view why) {
  std::error_code ec;
  fs::remove(file, ec);
  log::info(kArea, "deleted " + file.filename().string() + " (" + std::string(why) + ")");
}

}  // namespace

void CaptureStore::set_folder(fs::path folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

Result<fs::path> CaptureStore::folder_locked() const {
  if (!folder_) return make_error(std::string(kNotReady));
  return *folder_;
}

Result<void> CaptureStore::keep(const Record& record, std::string_view picture,
                                Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto folder = folder_locked();
  if (!folder) return folder.error();
  // The id becomes part of a path in the next steps, so it is checked here even though make_id
  // produces allowed ones.
  if (!id_allowed(record.id)) return make_error(std::string(kNotKept));
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (ec) return make_error(ec.message());
  // The exact error goes to the log, while the caller gets a fixed sentence.
  if (auto written =
          write_file_atomically(*folder / (record.id + ".cap"), encode_file(record, picture));
      !written) {
    log::warn(kArea, written.error().message);
    return make_error(std::string(kNotKept));
  }
  (void)tidy_locked(now);
  // The outcome of tidying is ignored on purpose: the new capture is already written, and trouble
  // with older files should not report it as lost.
  return {};
}

Result<std::vector<Record>> CaptureStore::tidy(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  return tidy_locked(now);
}

// Must be called with mutex_ held. keep holds it already and therefore calls this and not tidy,
// which would lock again.
Result<std::vector<Record>> CaptureStore::tidy_locked(Clock::time_point now) {
  auto folder = folder_locked();
  if (!folder) return folder.error();
  struct Kept {
    Record record;
    fs::path file;
  };
  std::vector<Kept> kept;
  std::error_code ec;
  // Before the first capture there may be no folder, which counts as an empty list and not as an
  // error.
  if (!fs::exists(*folder, ec)) return std::vector<Record>{};
  fs::directory_iterator it(*folder, ec), end;
  if (ec) return make_error(ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path file = it->path();
    if (file.extension() != ".cap") continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const auto bytes = read_all(file);
    const auto opened = bytes ? open_file(*bytes) : std::nullopt;
    // A file over the size limit ends here too, since read_all gives nothing for it.
    if (!opened) {
      drop(file, "damaged");
      continue;
    }
    if (!within_keep(opened->record.at, now)) {
      drop(file, "expired");
      continue;
    }
    kept.push_back({opened->record, file});
  }
  // Comparing text gives time order for what format_utc writes: the fields run from year to second
  // at fixed widths, and "+" sorts before "." and before digits, so 06+00:00 comes before
  // 06.250+00:00.
  std::sort(kept.begin(), kept.end(),
            [](const Kept& a, const Kept& b) { return a.record.at > b.record.at; });
  std::vector<Record> answer;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Newest come first, so index 60 and up are the oldest and are the ones to go.
    if (i >= kMaxKept) {
      drop(kept[i].file, "more than kept");
      continue;
    }
    answer.push_back(std::move(kept[i].record));
  }
  return answer;
}

Result<Opened> CaptureStore::get(std::string_view id, Clock::time_point now) {
  if (!id_allowed(id)) return make_error(std::string(kNoSuchCapture));
  std::lock_guard lock(mutex_);
  auto folder = folder_locked();
  if (!folder) return folder.error();
  const fs::path file = *folder / (std::string(id) + ".cap");
  const auto bytes = read_all(file);
  if (!bytes) return make_error(std::string(kNoLongerKept));
  auto opened = open_file(*bytes);
  if (!opened) return make_error(std::string(kCannotOpen));
  // Age is checked on reading as well, so an expired capture is not handed out just because no
  // tidy has run since.
  if (!within_keep(opened->record.at, now)) {
    drop(file, "expired");
    return make_error(std::string(kNoLongerKept));
  }
  return std::move(*opened);
}

Result<void> CaptureStore::remove(std::string_view id) {
  if (!id_allowed(id)) return make_error(std::string(kNoSuchCapture));
  std::lock_guard lock(mutex_);
  auto folder = folder_locked();
  if (!folder) return folder.error();
  std::error_code ec;
  // remove answers false without an error when the file was not there, so a second delete of the
  // same id gets the same sentence as a failed one.
  if (!fs::remove(*folder / (std::string(id) + ".cap"), ec) || ec)
    return make_error(std::string(kNoLongerKept));
  return {};
}

}  // namespace lumevo::capture
