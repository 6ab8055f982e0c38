#include "print/print_check.h"

#include <algorithm>
#include <charconv>

namespace lumevo::print {
namespace {

Error text(std::string_view sentence) { return make_error(std::string(sentence)); }

template <typename Item>
const Item* by_id(const std::vector<Item>& items, std::int64_t id) {
  auto it = std::find_if(items.begin(), items.end(), [id](const Item& i) { return i.id == id; });
  return it == items.end() ? nullptr : &*it;
}

// A size given by its dimensions fits a printer that takes sizes of the
// teacher's choosing (or lists no papers at all), within its limits where it
// gives any.
bool fits_custom(const JobPaper& paper, const Printer& printer) {
  const auto shorter = std::min(paper.width, paper.height);
  const auto longer = std::max(paper.width, paper.height);
  if (shorter < 1) return false;
  if (!printer.custom && !printer.papers.empty()) return false;
  const auto [min_w, min_h] = printer.custom_min;
  const auto [max_w, max_h] = printer.custom_max;
  if (min_w != 0 && shorter < min_w) return false;
  if (max_w != 0 && shorter > max_w) return false;
  if (min_h != 0 && longer < min_h) return false;
  if (max_h != 0 && longer > max_h) return false;
  return true;
}

std::optional<int> whole(std::string_view digits) {
  int value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::array<int, 2>> parse_resolution(std::string_view quality) {
  if (!quality.starts_with("dpi:")) return std::nullopt;
  quality.remove_prefix(4);
  const auto x = quality.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto across = whole(quality.substr(0, x));
  auto down = whole(quality.substr(x + 1));
  if (!across || !down) return std::nullopt;
  return std::array<int, 2>{*across, *down};
}

Result<CheckedJob> check_job(const PrintJob& job, const Printer& printer) {
  CheckedJob checked;
  JobSettings& out = checked.job;

  if (job.paper.id) {
    const Paper* paper = by_id(printer.papers, *job.paper.id);
    if (paper == nullptr) return text(message::kPaperSize);
    out.media = paper->keyword;
  } else {
    if (!fits_custom(job.paper, printer)) return text(message::kPaperDimensions);
    // Hundredths of a millimetre, upright, as the print service takes them.
    const auto shorter = std::min(job.paper.width, job.paper.height);
    const auto longer = std::max(job.paper.width, job.paper.height);
    out.custom_size =
        std::array<int, 2>{static_cast<int>(shorter * 10), static_cast<int>(longer * 10)};
  }

  if (job.source) {
    const Source* source = by_id(printer.sources, *job.source);
    if (source == nullptr) return text(message::kSource);
    out.source = source->keyword;
  }
  if (job.media) {
    const Media* media = by_id(printer.media, *job.media);
    if (media == nullptr) return text(message::kMedia);
    out.type = media->keyword;
  }

  if (job.quality == "draft" || job.quality == "high") {
    if (!printer.quality) return text(message::kQuality);
    out.quality = job.quality == "draft" ? Quality::draft : Quality::high;
  } else if (!job.quality.empty() && job.quality != "normal") {
    auto resolution = parse_resolution(job.quality);
    if (!resolution || std::find(printer.resolutions.begin(), printer.resolutions.end(),
                                 *resolution) == printer.resolutions.end())
      return text(message::kQuality);
    out.resolution = resolution;
  }

  if (job.color && !printer.color) return text(message::kColor);
  const Sides sides = sides_of(job.duplex);
  if (sides != Sides::one_sided && !printer.duplex) return text(message::kDuplex);

  // The PDF is always laid out on the job's sheet: a paper the printer names
  // has those same dimensions, and the print service is told its keyword.
  auto layout = convert_job(job, job.paper.id ? PaperSize::PrinterDefault : PaperSize::Use);
  if (!layout) return layout.error();
  checked.layout = *layout;

  out.title = "Lumevo";
  out.copies = layout->copies;
  out.collate = layout->collate;
  out.page_ranges = layout->page_ranges;
  out.sides = layout->sides;
  out.color = layout->color;
  out.landscape = layout->landscape;
  return checked;
}

}  // namespace lumevo::print
