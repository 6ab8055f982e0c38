#include "print/cups_printers.h"

#include <cups/adminutil.h>
#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/log.h"

namespace lumevo::print {

namespace {

constexpr std::string_view kArea = "print";
// Windows numbers the papers, bins and paper types a driver defines itself
// from these values up; the pages treat the numbers as opaque.
constexpr int kFirstOwnPaper = 1000;
constexpr int kFirstOwnChoice = 256;

// ---- Paper numbers -------------------------------------------------------

// A standard size, as Windows numbers it (DMPAPER_*). Sizes are hundredths
// of a millimetre, the unit of PWG media names.
struct StandardPaper {
  int number;
  std::string_view pwg;  // class and name of the PWG media name, before its size
  int width;
  int height;
};

constexpr int in(double inches) { return static_cast<int>(inches * 2540 + 0.5); }
constexpr int mm(double millimetres) { return static_cast<int>(millimetres * 100 + 0.5); }

// A size that Windows numbers twice (Letter Small, A4 Small, the
// transverse and envelope twins) keeps its first number.
constexpr StandardPaper kStandardPapers[] = {
    {1, "na_letter", in(8.5), in(11)},
    {3, "na_ledger", in(11), in(17)},
    {5, "na_legal", in(8.5), in(14)},
    {6, "na_invoice", in(5.5), in(8.5)},
    {7, "na_executive", in(7.25), in(10.5)},
    {8, "iso_a3", mm(297), mm(420)},
    {9, "iso_a4", mm(210), mm(297)},
    {11, "iso_a5", mm(148), mm(210)},
    {12, "jis_b4", mm(257), mm(364)},
    {13, "jis_b5", mm(182), mm(257)},
    {14, "na_foolscap", in(8.5), in(13)},
    {15, "na_quarto", in(8.5), in(10.83)},
    {16, "na_10x14", in(10), in(14)},
    {19, "na_number-9", in(3.875), in(8.875)},
    {20, "na_number-10", in(4.125), in(9.5)},
    {21, "na_number-11", in(4.5), in(10.375)},
    {22, "na_number-12", in(4.75), in(11)},
    {23, "na_number-14", in(5), in(11.5)},
    {24, "na_c", in(17), in(22)},
    {25, "na_d", in(22), in(34)},
    {26, "na_e", in(34), in(44)},
    {27, "iso_dl", mm(110), mm(220)},
    {28, "iso_c5", mm(162), mm(229)},
    {29, "iso_c3", mm(324), mm(458)},
    {30, "iso_c4", mm(229), mm(324)},
    {31, "iso_c6", mm(114), mm(162)},
    {32, "iso_c6c5", mm(114), mm(229)},
    {34, "iso_b5", mm(176), mm(250)},
    {35, "iso_b6", mm(125), mm(176)},
    {36, "om_italian", mm(110), mm(230)},
    {37, "na_monarch", in(3.875), in(7.5)},
    {38, "na_personal", in(3.625), in(6.5)},
    {39, "na_fanfold-us", in(11), in(14.875)},
    {40, "na_fanfold-eur", in(8.5), in(12)},
    {42, "iso_b4", mm(250), mm(353)},
    {43, "jpn_hagaki", mm(100), mm(148)},
    {44, "na_9x11", in(9), in(11)},
    {45, "na_10x11", in(10), in(11)},
    {46, "na_11x15", in(11), in(15)},
    {47, "om_invite", mm(220), mm(220)},
    {50, "na_letter-extra", in(9.5), in(12)},
    {51, "na_legal-extra", in(9.5), in(15)},
    {53, "iso_a4-extra", mm(235.5), mm(322.3)},
    {57, "na_super-a", in(8.94), in(14)},
    {59, "na_letter-plus", in(8.5), in(12.69)},
    {60, "om_folio", mm(210), mm(330)},
    {63, "iso_a3-extra", mm(322), mm(445)},
    {64, "iso_a5-extra", mm(174), mm(235)},
    {65, "iso_b5-extra", mm(201), mm(276)},
    {66, "iso_a2", mm(420), mm(594)},
    {69, "jpn_oufuku", mm(148), mm(200)},
    {70, "iso_a6", mm(105), mm(148)},
    {71, "jpn_kaku2", mm(240), mm(332)},
    {73, "jpn_chou3", mm(120), mm(235)},
    {74, "jpn_chou4", mm(90), mm(205)},
    {88, "jis_b6", mm(128), mm(182)},
    {91, "jpn_you4", mm(105), mm(235)},
    {93, "prc_16k", mm(146), mm(215)},
    {94, "prc_32k", mm(97), mm(151)},
    {96, "prc_1", mm(102), mm(165)},
    {97, "prc_2", mm(102), mm(176)},
    {98, "prc_3", mm(125), mm(176)},
    {99, "prc_4", mm(110), mm(208)},
    {100, "prc_5", mm(110), mm(220)},
    {101, "prc_6", mm(120), mm(230)},
    {102, "prc_7", mm(160), mm(230)},
    {103, "prc_8", mm(120), mm(309)},
    {105, "prc_10", mm(324), mm(458)},
};

// Half a millimetre either way: the same sheet written in inches or
// millimetres by different drivers.
constexpr int kSizeSlack = 50;

// ---- Paper sources and types ---------------------------------------------

struct StandardChoice {
  int number;
  std::string_view keyword;
};

// IPP media-source keywords with a Windows bin (DMBIN_*) of the same meaning.
constexpr StandardChoice kStandardSources[] = {
    {1, "top"},  {2, "bottom"},  {3, "middle"},          {4, "manual"}, {5, "envelope"},
    {7, "auto"}, {8, "tractor"}, {11, "large-capacity"}, {1, "main"},
};

// IPP media-type keywords with a Windows media type (DMMEDIA_*) of the same meaning.
constexpr StandardChoice kStandardTypes[] = {
    {1, "stationery"},
    {2, "transparency"},
    {3, "photographic-glossy"},
};

// ---- Small helpers over libcups ------------------------------------------

struct DestsDeleter {
  int count;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

struct InfoDeleter {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoDeleter>;

struct HttpDeleter {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, HttpDeleter>;

std::string option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

std::vector<std::string> keywords(ipp_attribute_t* attr) {
  std::vector<std::string> out;
  if (!attr) return out;
  for (int i = 0, n = ippGetCount(attr); i < n; ++i) {
    if (const char* text = ippGetString(attr, i, nullptr)) out.emplace_back(text);
  }
  return out;
}

std::vector<int> integers(ipp_attribute_t* attr) {
  std::vector<int> out;
  if (!attr) return out;
  for (int i = 0, n = ippGetCount(attr); i < n; ++i) out.push_back(ippGetInteger(attr, i));
  return out;
}

bool holds(const std::vector<std::string>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

int tenths(int hundredths) { return (hundredths + 5) / 10; }

// "tray-1" as "Tray 1", for a keyword the printer gives no words for.
std::string plain_words(std::string keyword) {
  std::ranges::replace(keyword, '-', ' ');
  if (!keyword.empty())
    keyword[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(keyword[0])));
  return keyword;
}

// Opens its own connection to the scheduler: libcups localizes only over a
// connection it is given, and a job's connection carries its own time limit.
HttpPtr connect_scheduler() {
  return HttpPtr{httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              30000, nullptr)};
}

// The printer's paper sources or types, numbered as Windows would where it
// has a number of the same meaning.
std::vector<Source> choices(http_t* http, cups_dest_t* dest, cups_dinfo_t* info,
                            const char* option_name, std::span<const StandardChoice> standard) {
  std::vector<Source> out;
  std::set<int> used;
  int next_own = kFirstOwnChoice;
  auto supported = keywords(cupsFindDestSupported(http, dest, info, option_name));
  for (const auto& keyword : supported) {
    int id = 0;
    for (const auto& choice : standard) {
      if (choice.keyword == keyword && !used.contains(choice.number)) {
        id = choice.number;
        break;
      }
    }
    if (id == 0) id = next_own++;
    used.insert(id);
    const char* name = cupsLocalizeDestValue(http, dest, info, option_name, keyword.c_str());
    out.push_back(
        Source{id, name && *name && name != keyword ? name : plain_words(keyword), keyword});
  }
  return out;
}

// A custom size limit from a "custom_min_..." or "custom_max_..." media name.
std::optional<std::array<int, 2>> custom_limit(const std::vector<std::string>& media,
                                               std::string_view prefix) {
  for (const auto& keyword : media) {
    if (!keyword.starts_with(prefix)) continue;
    if (pwg_media_t* size = pwgMediaForPWG(keyword.c_str()))
      return std::array<int, 2>{tenths(size->width), tenths(size->length)};
  }
  return std::nullopt;
}

void read_papers(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, Printer& printer) {
  std::set<int> used;
  std::set<std::string> seen;
  int next_own = kFirstOwnPaper;
  const int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
    // The media database lists a size once per margin and tray; the pages
    // want each sheet once.
    if (size.width < 1 || size.length < 1 || !seen.insert(size.media).second) continue;
    int id = windows_paper_number(size.media, size.width, size.length);
    if (id == 0 || used.contains(id)) id = next_own++;
    used.insert(id);
    const char* name = cupsLocalizeDestMedia(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    // A standard sheet is its standard size, not the driver's rounding of it
    // in points (A4 is 2100 x 2970, as on Windows).
    int width = size.width, length = size.length;
    if (pwg_media_t* pwg = pwgMediaForPWG(size.media);
        pwg && std::abs(pwg->width - width) <= kSizeSlack &&
        std::abs(pwg->length - length) <= kSizeSlack) {
      width = pwg->width;
      length = pwg->length;
    }
    printer.papers.push_back(
        Paper{id, name ? name : "", tenths(width), tenths(length), size.media});
  }

  // Sizes of the teacher's choosing: the custom_min/custom_max names of
  // media-supported, else the ranges of media-size-supported.
  auto media = keywords(cupsFindDestSupported(http, dest, info, "media"));
  auto low = custom_limit(media, "custom_min_");
  auto high = custom_limit(media, "custom_max_");
  if (!low || !high) {
    if (ipp_attribute_t* sizes = cupsFindDestSupported(http, dest, info, "media-size")) {
      for (int i = 0, n = ippGetCount(sizes); i < n; ++i) {
        ipp_t* entry = ippGetCollection(sizes, i);
        ipp_attribute_t* x = ippFindAttribute(entry, "x-dimension", IPP_TAG_RANGE);
        ipp_attribute_t* y = ippFindAttribute(entry, "y-dimension", IPP_TAG_RANGE);
        if (!x || !y) continue;
        int x_high = 0, y_high = 0;
        const int x_low = ippGetRange(x, 0, &x_high);
        const int y_low = ippGetRange(y, 0, &y_high);
        low = std::array<int, 2>{tenths(x_low), tenths(y_low)};
        high = std::array<int, 2>{tenths(x_high), tenths(y_high)};
        break;
      }
    }
  }
  if (low && high && (*high)[0] > 0 && (*high)[1] > 0) {
    printer.custom = true;
    printer.custom_min = *low;
    printer.custom_max = *high;
  }
}

void read_capabilities(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, Printer& printer) {
  auto colour = keywords(cupsFindDestSupported(http, dest, info, "print-color-mode"));
  printer.color = holds(colour, "color");
  auto sides = keywords(cupsFindDestSupported(http, dest, info, "sides"));
  printer.duplex = holds(sides, "two-sided-long-edge") || holds(sides, "two-sided-short-edge");
  auto handling = keywords(cupsFindDestSupported(http, dest, info, "multiple-document-handling"));
  printer.collate = holds(handling, "separate-documents-collated-copies");
  // A printer that does not say is taken to turn pages, as on Windows.
  if (ipp_attribute_t* turns = cupsFindDestSupported(http, dest, info, "orientation-requested")) {
    auto values = integers(turns);
    printer.landscape = std::ranges::any_of(values, [](int v) {
      return v == IPP_ORIENT_LANDSCAPE || v == IPP_ORIENT_REVERSE_LANDSCAPE;
    });
  }
  auto qualities = integers(cupsFindDestSupported(http, dest, info, "print-quality"));
  printer.quality = std::ranges::any_of(
      qualities, [](int v) { return v == IPP_QUALITY_DRAFT || v == IPP_QUALITY_HIGH; });
  if (ipp_attribute_t* res = cupsFindDestSupported(http, dest, info, "printer-resolution")) {
    for (int i = 0, n = ippGetCount(res); i < n; ++i) {
      ipp_res_t units{};
      int y = 0;
      int x = ippGetResolution(res, i, &y, &units);
      if (units == IPP_RES_PER_CM) {
        x = static_cast<int>(std::lround(x * 2.54));
        y = static_cast<int>(std::lround(y * 2.54));
      }
      std::array<int, 2> pair{x, y};
      if (x > 0 && y > 0 &&
          std::ranges::find(printer.resolutions, pair) == printer.resolutions.end())
        printer.resolutions.push_back(pair);
    }
  }
  read_papers(http, dest, info, printer);
  printer.sources = choices(http, dest, info, CUPS_MEDIA_SOURCE, kStandardSources);
  printer.media = choices(http, dest, info, CUPS_MEDIA_TYPE, kStandardTypes);
}

// ---- Time limits ----------------------------------------------------------

int timed_out_callback(http_t*, void* data) {
  *static_cast<bool*>(data) = true;
  return 0;  // give up rather than wait again
}

void set_limit(http_t* http, std::chrono::milliseconds limit, bool& timed_out) {
  httpSetTimeout(http, std::chrono::duration<double>(limit).count(), timed_out_callback,
                 &timed_out);
}

// ---- USB devices -----------------------------------------------------------

// How long the usb backend may look for printers, in seconds: it answers at
// once on a normal machine, and a wait here holds up the printer list.
constexpr int kDeviceSearchSeconds = 3;
constexpr std::chrono::milliseconds kDeviceListLimit{kDeviceSearchSeconds * 1000 + 5000};

void on_device(const char*, const char*, const char*, const char*, const char* uri, const char*,
               void* data) {
  if (uri) static_cast<std::vector<std::string>*>(data)->emplace_back(uri);
}

// The USB printers plugged in now, as the scheduler's usb backend lists them;
// nothing when the list cannot be read, so that no queue is called unplugged
// on a guess. Over a connection of its own: a slow search must not spend the
// time the printer list has.
std::optional<std::vector<std::string>> present_usb_devices() {
  HttpPtr http = connect_scheduler();
  if (!http) return std::nullopt;
  bool timed_out = false;
  set_limit(http.get(), kDeviceListLimit, timed_out);
  std::vector<std::string> uris;
  // Deprecated with the scheduler's local backends, which are still what
  // knows whether a USB printer is there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const ipp_status_t status =
      cupsGetDevices(http.get(), kDeviceSearchSeconds, "usb", CUPS_EXCLUDE_NONE, on_device, &uris);
#pragma GCC diagnostic pop
  // Not found is the scheduler's word for a search that found nothing.
  if (timed_out ||
      (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND)) {
    log::info(kArea, std::string("no USB device list: ") + cupsLastErrorString());
    return std::nullopt;
  }
  return uris;
}

// ---- Jobs ------------------------------------------------------------------

bool not_available(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
    case IPP_STATUS_ERROR_DEVICE:
      return true;
    default:
      return false;
  }
}

std::string media_col(const JobSettings& settings) {
  std::string col = "{";
  std::optional<std::array<int, 2>> size = settings.custom_size;
  if (!size && !settings.media.empty()) {
    if (pwg_media_t* pwg = pwgMediaForPWG(settings.media.c_str()))
      size = std::array<int, 2>{pwg->width, pwg->length};
    else
      col += "media-size-name=" + settings.media + " ";
  }
  if (size) {
    col += "media-size={x-dimension=" + std::to_string((*size)[0]) +
           " y-dimension=" + std::to_string((*size)[1]) + "} ";
  }
  if (!settings.source.empty()) col += "media-source=" + settings.source + " ";
  if (!settings.type.empty()) col += "media-type=" + settings.type + " ";
  if (col.back() == ' ') col.pop_back();
  return col + "}";
}

class CupsOptions {
 public:
  ~CupsOptions() { cupsFreeOptions(count_, options_); }
  void set(const char* name, const std::string& value) {
    count_ = cupsAddOption(name, value.c_str(), count_, &options_);
  }
  int count() const { return count_; }
  cups_option_t* options() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

void job_options(const JobSettings& settings, CupsOptions& options) {
  options.set(CUPS_COPIES, std::to_string(std::clamp(settings.copies, 1, 99)));
  options.set("multiple-document-handling", settings.collate
                                                ? "separate-documents-collated-copies"
                                                : "separate-documents-uncollated-copies");
  if (!settings.page_ranges.empty()) options.set("page-ranges", settings.page_ranges);
  options.set(CUPS_SIDES, settings.sides == Sides::long_edge    ? CUPS_SIDES_TWO_SIDED_PORTRAIT
                          : settings.sides == Sides::short_edge ? CUPS_SIDES_TWO_SIDED_LANDSCAPE
                                                                : CUPS_SIDES_ONE_SIDED);
  options.set(CUPS_PRINT_COLOR_MODE,
              settings.color ? CUPS_PRINT_COLOR_MODE_COLOR : CUPS_PRINT_COLOR_MODE_MONOCHROME);
  if (settings.custom_size || !settings.source.empty() || !settings.type.empty())
    options.set("media-col", media_col(settings));
  else if (!settings.media.empty())
    options.set(CUPS_MEDIA, settings.media);
  if (settings.resolution) {
    options.set("printer-resolution", std::to_string((*settings.resolution)[0]) + "x" +
                                          std::to_string((*settings.resolution)[1]) + "dpi");
  } else if (settings.quality != Quality::normal) {
    // Normal asks nothing: the printer keeps its usual setting.
    options.set(CUPS_PRINT_QUALITY, settings.quality == Quality::draft ? CUPS_PRINT_QUALITY_DRAFT
                                                                       : CUPS_PRINT_QUALITY_HIGH);
  }
  // No orientation-requested: the PDF's pages are already turned, and a PDF
  // printer that turned them again would print them sideways.
}

class CupsPrinters final : public Printers {
 public:
  explicit CupsPrinters(CupsLimits limits) : limits_(limits) {}

  Result<std::vector<Printer>> list() override {
    HttpPtr http = connect_scheduler();
    // No scheduler to talk to: no printers, not a failure.
    if (!http) return std::vector<Printer>{};
    bool timed_out = false;
    set_limit(http.get(), limits_.list, timed_out);
    cups_dest_t* raw = nullptr;
    const int count = cupsGetDests2(http.get(), &raw);
    std::unique_ptr<cups_dest_t, DestsDeleter> dests(raw, DestsDeleter{count});
    if (timed_out) return make_error("The print service did not answer.");
    if (count == 0) {
      const ipp_status_t status = cupsLastError();
      // No scheduler, or one with no queues: no printers, not a failure.
      if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND ||
          status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
        return std::vector<Printer>{};
      return make_error(cupsLastErrorString());
    }

    std::set<std::string> defaults;
    for (int i = 0; i < count; ++i)
      if (raw[i].is_default) defaults.insert(raw[i].name);

    std::vector<Printer> printers;
    std::vector<std::string> usb_queues;  // each printer's usb: device, or empty
    for (int i = 0; i < count; ++i) {
      cups_dest_t* dest = &raw[i];
      // An instance is a saved set of options for a printer listed anyway.
      if (dest->instance) continue;
      Printer printer;
      printer.name = dest->name;
      printer.is_default = defaults.contains(printer.name);
      const std::string state = option(*dest, "printer-state");
      auto words = state_words(state.empty() ? IPP_PSTATE_IDLE : std::atoi(state.c_str()),
                               option(*dest, "printer-state-reasons"),
                               option(*dest, "printer-is-accepting-jobs") != "false");
      printer.ready = words.ready;
      printer.state = std::move(words.state);
      printer.warning = std::move(words.warning);
      const std::string type = option(*dest, "printer-type");
      printer.color =
          !type.empty() && (std::strtoul(type.c_str(), nullptr, 10) & CUPS_PRINTER_COLOR);
      // A printer whose capabilities cannot be read is still listed.
      if (InfoPtr info{cupsCopyDestInfo(http.get(), dest)}) {
        read_capabilities(http.get(), dest, info.get(), printer);
      } else {
        log::warn(kArea, "capabilities of " + printer.name + ": " + cupsLastErrorString());
      }
      if (timed_out) return make_error("The print service did not answer.");
      printers.push_back(std::move(printer));
      std::string device = option(*dest, "device-uri");
      usb_queues.push_back(device.starts_with("usb:") ? std::move(device) : std::string());
    }
    // An idle queue's state does not show that its USB printer was unplugged
    // (CUPS finds out only when a job tries to print): ask what is plugged in.
    if (std::ranges::any_of(usb_queues, [](const auto& uri) { return !uri.empty(); })) {
      if (auto present = present_usb_devices()) {
        for (size_t i = 0; i < printers.size(); ++i) {
          if (usb_queues[i].empty() || usb_device_present(usb_queues[i], *present)) continue;
          printers[i].ready = false;
          printers[i].state = "Not connected";
          printers[i].warning.reset();
        }
      }
    }
    sort_printers(printers);
    return printers;
  }

  Result<void> submit(const std::string& name, std::string_view pdf,
                      const JobSettings& settings) override {
    auto fail = [&](std::string_view text, std::string_view stage) -> Result<void> {
      log::warn(kArea,
                "job for " + name + ": " + std::string(stage) + ": " + cupsLastErrorString());
      return make_error(std::string(text));
    };

    HttpPtr http = connect_scheduler();
    if (!http) return fail(kTextNotAvailable, "connect to the print service");
    bool timed_out = false;
    set_limit(http.get(), limits_.job, timed_out);
    auto failed = [&](ipp_status_t status) {
      return timed_out ? kTextNoAnswer : not_available(status) ? kTextNotAvailable : kTextProblem;
    };

    // Looked up among all the printers over this connection: cupsGetNamedDest
    // falls back to connections of its own, which wait without this limit.
    cups_dest_t* raw = nullptr;
    const int count = cupsGetDests2(http.get(), &raw);
    std::unique_ptr<cups_dest_t, DestsDeleter> dests(raw, DestsDeleter{count});
    cups_dest_t* dest = cupsGetDest(name.c_str(), nullptr, count, raw);
    if (!dest) return fail(timed_out ? kTextNoAnswer : kTextNotAvailable, "find the printer");
    InfoPtr info{cupsCopyDestInfo(http.get(), dest)};
    if (!info) return fail(failed(cupsLastError()), "read the printer");

    CupsOptions options;
    job_options(settings, options);
    int job_id = 0;
    const std::string title = settings.title.empty() ? "Lumevo" : settings.title;
    ipp_status_t status = cupsCreateDestJob(http.get(), dest, info.get(), &job_id, title.c_str(),
                                            options.count(), options.options());
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE || job_id == 0)
      return fail(failed(status), "create the job");

    // A job whose document did not arrive whole must not print half.
    auto abandon = [&](std::string_view stage) {
      const ipp_status_t why = cupsLastError();
      auto answer = fail(failed(why), stage);
      cupsCancelDestJob(http.get(), dest, job_id);
      return answer;
    };
    if (cupsStartDestDocument(http.get(), dest, info.get(), job_id, title.c_str(), CUPS_FORMAT_PDF,
                              0, nullptr, 1) != HTTP_STATUS_CONTINUE)
      return abandon("send the document");
    constexpr size_t kPiece = 64 * 1024;
    for (size_t at = 0; at < pdf.size(); at += kPiece) {
      const size_t length = std::min(kPiece, pdf.size() - at);
      if (cupsWriteRequestData(http.get(), pdf.data() + at, length) != HTTP_STATUS_CONTINUE)
        return abandon("send the document");
    }
    status = cupsFinishDestDocument(http.get(), dest, info.get());
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) return abandon("finish the document");
    return {};
  }

 private:
  CupsLimits limits_;
};

}  // namespace

std::unique_ptr<Printers> make_cups_printers(CupsLimits limits) {
  return std::make_unique<CupsPrinters>(limits);
}

StateWords state_words(int printer_state, std::string_view reasons, bool accepting_jobs) {
  // Each reason with and without its severity suffix (some keywords end in
  // "-error" themselves, such as "input-media-tray-feed-error", and come with
  // a suffix or without), and whether any was an error.
  std::vector<std::string_view> base;
  bool other_error = false;
  bool paused = printer_state == IPP_PSTATE_STOPPED;
  size_t start = 0;
  while (start <= reasons.size()) {
    size_t end = reasons.find(',', start);
    if (end == std::string_view::npos) end = reasons.size();
    std::string_view word = reasons.substr(start, end - start);
    const std::string_view whole = word;
    start = end + 1;
    bool error = false;
    for (std::string_view suffix : {"-error", "-warning", "-report"}) {
      if (word.size() > suffix.size() && word.ends_with(suffix)) {
        error = suffix == "-error";
        word.remove_suffix(suffix.size());
        break;
      }
    }
    if (word.empty() || word == "none") continue;
    base.push_back(word);
    if (whole != word) base.push_back(whole);
    if (error) other_error = true;
  }
  auto has = [&](std::initializer_list<std::string_view> words) {
    return std::ranges::any_of(
        base, [&](std::string_view b) { return std::ranges::find(words, b) != words.end(); });
  };

  // The same precedence as the Windows status bits of the same meaning.
  const std::pair<bool, const char*> table[] = {
      {has({"connecting-to-device"}), "Not connected"},
      {has({"offline", "shutdown"}), "Offline"},
      {!accepting_jobs, "Not available"},
      {has({"media-jam", "media-path-jam", "media-path-input-jam", "media-path-output-jam",
            "input-media-tray-jam", "output-media-tray-jam"}),
       "Paper jam"},
      {has({"media-empty", "media-needed", "media-path-input-empty"}), "Out of paper"},
      // The sheet cannot be taken in or through: a tray out, a feed that
      // failed, or paper loaded that the job cannot use. Worn rollers and other
      // parts are not the paper's fault and stay "Needs attention".
      {has({"input-tray-missing", "media-path-media-tray-missing", "input-media-tray-feed-error",
            "media-path-input-feed-error", "media-path-output-feed-error",
            "input-cannot-feed-size-selected", "media-path-cannot-duplex-media-selected",
            "input-media-size-change", "input-media-type-change"}),
       "Paper problem"},
      {has({"toner-empty", "marker-supply-empty"}), "Out of ink or toner"},
      {has({"door-open", "cover-open"}), "Cover open"},
      {has({"output-area-full"}), "Output tray full"},
      {other_error, "Needs attention"},
      {paused || has({"paused", "moving-to-paused"}), "Paused"},
  };
  for (const auto& [set, word] : table)
    if (set) return StateWords{false, word, std::nullopt};
  StateWords ready{true, "Ready", std::nullopt};
  if (has({"toner-low", "marker-supply-low"})) ready.warning = "Ink or toner is low";
  return ready;
}

namespace {

// "usb://Maker/Model?serial=1&interface=1": the address before the query, and
// the value of `name` in the query (empty when it has none).
std::string_view usb_base(std::string_view uri) { return uri.substr(0, uri.find('?')); }

std::string_view usb_query_value(std::string_view uri, std::string_view name) {
  const size_t mark = uri.find('?');
  if (mark == std::string_view::npos) return {};
  std::string_view query = uri.substr(mark + 1);
  while (!query.empty()) {
    const size_t end = std::min(query.find('&'), query.size());
    std::string_view pair = query.substr(0, end);
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
      return pair.substr(name.size() + 1);
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return {};
}

}  // namespace

bool usb_device_present(std::string_view queue_uri, const std::vector<std::string>& devices) {
  const std::string_view serial = usb_query_value(queue_uri, "serial");
  return std::ranges::any_of(devices, [&](std::string_view device) {
    return usb_base(device) == usb_base(queue_uri) &&
           (serial.empty() || usb_query_value(device, "serial") == serial);
  });
}

int windows_paper_number(std::string_view keyword, int width, int height) {
  // "na_letter_8.5x11in": the class and name before the last underscore.
  const size_t last = keyword.rfind('_');
  const std::string_view named = last == std::string_view::npos ? keyword : keyword.substr(0, last);
  for (const auto& paper : kStandardPapers)
    if (paper.pwg == named) return paper.number;
  const int short_side = std::min(width, height);
  const int long_side = std::max(width, height);
  for (const auto& paper : kStandardPapers) {
    if (std::abs(paper.width - short_side) <= kSizeSlack &&
        std::abs(paper.height - long_side) <= kSizeSlack)
      return paper.number;
  }
  return 0;
}

}  // namespace lumevo::print
