// The printer record and its order, without a print service.
#include "print/printers.h"

#include <cups/ipp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/cups_printers.h"

namespace lumevo::print {
namespace {

Printer named(std::string name, bool ready = true, bool is_default = false) {
  Printer p;
  p.name = std::move(name);
  p.ready = ready;
  p.state = ready ? "Ready" : "Offline";
  p.is_default = is_default;
  return p;
}

std::vector<std::string> names(const std::vector<Printer>& printers) {
  std::vector<std::string> out;
  for (const auto& p : printers) out.push_back(p.name);
  return out;
}

TEST(PrinterRecord, HasTheFieldsInThePagesOrder) {
  Printer p = named("Office");
  p.warning = "Ink or toner is low";
  p.papers = {{9, "A4", 2100, 2970, "iso_a4_210x297mm"}};
  p.custom = true;
  p.custom_min = {762, 1270};
  p.custom_max = {2159, 3556};
  p.sources = {{7, "Automatic", "auto"}};
  p.media = {{1, "Plain Paper", "stationery"}};
  p.quality = true;
  p.resolutions = {{600, 600}, {300, 300}};

  const OrderedJson json = to_json(p);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "ready", "state", "warning", "default", "test",
                                            "color", "duplex", "collate", "landscape", "papers",
                                            "custom", "customMin", "customMax", "sources", "media",
                                            "quality", "resolutions"}));
  EXPECT_EQ(json["papers"].dump(), R"([{"id":9,"name":"A4","width":2100,"height":2970}])");
  EXPECT_EQ(json["customMin"].dump(), "[762,1270]");
  EXPECT_EQ(json["customMax"].dump(), "[2159,3556]");
  // The service's own keywords stay on this side of the seam.
  EXPECT_EQ(json["sources"].dump(), R"([{"id":7,"name":"Automatic"}])");
  EXPECT_EQ(json["media"].dump(), R"([{"id":1,"name":"Plain Paper"}])");
  EXPECT_EQ(json["resolutions"].dump(), "[[600,600],[300,300]]");
  EXPECT_EQ(json["warning"], "Ink or toner is low");

  p.warning.reset();
  EXPECT_TRUE(to_json(p)["warning"].is_null());
}

TEST(PrinterSort, ReadyThenDefaultThenLowerCaseName) {
  struct Case {
    const char* what;
    std::vector<Printer> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {"the default comes first",
       {named("A-printer"), named("b-printer", true, true)},
       {"b-printer", "A-printer"}},
      {"an offline default comes after the ready ones",
       {named("b-printer", false, true), named("A-printer")},
       {"A-printer", "b-printer"}},
      {"names compare in lower case", {named("Bx"), named("ab")}, {"ab", "Bx"}},
      {"a prefix comes first", {named("Office 2"), named("office")}, {"office", "Office 2"}},
      {"equal names keep their order",
       {named("Lab", false), named("lab"), named("LAB", false)},
       {"lab", "Lab", "LAB"}},
  };
  for (const auto& c : cases) {
    auto printers = c.in;
    sort_printers(printers);
    EXPECT_EQ(names(printers), c.out) << c.what;
  }

  auto with_test = std::vector<Printer>{named("a", true, true), named("z", false)};
  with_test[1].test = true;
  sort_printers(with_test);
  EXPECT_EQ(names(with_test), (std::vector<std::string>{"z", "a"})) << "a test printer leads";
}

TEST(StateWords, FollowThePrinterReasonsInOrder) {
  struct Case {
    int state;
    const char* reasons;
    bool accepting;
    bool ready;
    const char* word;
    const char* warning;  // nullptr: none
  };
  const Case cases[] = {
      {IPP_PSTATE_IDLE, "none", true, true, "Ready", nullptr},
      {IPP_PSTATE_PROCESSING, "", true, true, "Ready", nullptr},
      {IPP_PSTATE_IDLE, "toner-low-report", true, true, "Ready", "Ink or toner is low"},
      {IPP_PSTATE_IDLE, "marker-supply-low-warning", true, true, "Ready", "Ink or toner is low"},
      {IPP_PSTATE_IDLE, "media-jam-error,toner-low-warning", true, false, "Paper jam", nullptr},
      {IPP_PSTATE_STOPPED, "paused,media-empty-error", true, false, "Out of paper", nullptr},
      {IPP_PSTATE_IDLE, "media-needed", true, false, "Out of paper", nullptr},
      {IPP_PSTATE_IDLE, "media-path-input-jam-error", true, false, "Paper jam", nullptr},
      {IPP_PSTATE_IDLE, "output-media-tray-jam-error", true, false, "Paper jam", nullptr},
      {IPP_PSTATE_IDLE, "media-path-input-empty-error", true, false, "Out of paper", nullptr},
      {IPP_PSTATE_IDLE, "input-tray-missing-error", true, false, "Paper problem", nullptr},
      {IPP_PSTATE_IDLE, "media-path-media-tray-missing-warning", true, false, "Paper problem",
       nullptr},
      {IPP_PSTATE_IDLE, "media-path-input-feed-error", true, false, "Paper problem", nullptr},
      {IPP_PSTATE_IDLE, "input-media-tray-feed-error-warning", true, false, "Paper problem",
       nullptr},
      {IPP_PSTATE_IDLE, "input-cannot-feed-size-selected-error", true, false, "Paper problem",
       nullptr},
      {IPP_PSTATE_STOPPED, "input-media-size-change-report,paused", true, false, "Paper problem",
       nullptr},
      // After "Out of paper", before "Out of ink or toner".
      {IPP_PSTATE_IDLE, "input-tray-missing-error,media-empty-error", true, false, "Out of paper",
       nullptr},
      {IPP_PSTATE_IDLE, "marker-supply-empty-error,input-tray-missing-error", true, false,
       "Paper problem", nullptr},
      {IPP_PSTATE_IDLE, "input-tray-missing-error,toner-low-report", true, false, "Paper problem",
       nullptr},
      // Rollers are parts, not paper; a tray almost empty is no fault.
      {IPP_PSTATE_IDLE, "media-path-pick-roller-failure-error", true, false, "Needs attention",
       nullptr},
      {IPP_PSTATE_IDLE, "media-low-report", true, true, "Ready", nullptr},
      {IPP_PSTATE_IDLE, "marker-supply-empty-error", true, false, "Out of ink or toner", nullptr},
      {IPP_PSTATE_IDLE, "toner-empty-warning", true, false, "Out of ink or toner", nullptr},
      {IPP_PSTATE_IDLE, "cover-open-error", true, false, "Cover open", nullptr},
      {IPP_PSTATE_IDLE, "door-open", true, false, "Cover open", nullptr},
      {IPP_PSTATE_IDLE, "output-area-full-warning", true, false, "Output tray full", nullptr},
      {IPP_PSTATE_IDLE, "offline-report", true, false, "Offline", nullptr},
      {IPP_PSTATE_IDLE, "shutdown", true, false, "Offline", nullptr},
      {IPP_PSTATE_IDLE, "media-jam-error,offline-report", true, false, "Offline", nullptr},
      {IPP_PSTATE_PROCESSING, "connecting-to-device,media-jam-error", true, false, "Not connected",
       nullptr},
      {IPP_PSTATE_IDLE, "none", false, false, "Not available", nullptr},
      {IPP_PSTATE_IDLE, "fuser-over-temp-error", true, false, "Needs attention", nullptr},
      {IPP_PSTATE_STOPPED, "other-error", true, false, "Needs attention", nullptr},
      {IPP_PSTATE_IDLE, "cups-missing-filter-warning", true, true, "Ready", nullptr},
      {IPP_PSTATE_STOPPED, "paused", true, false, "Paused", nullptr},
      {IPP_PSTATE_STOPPED, "", true, false, "Paused", nullptr},
      {IPP_PSTATE_PROCESSING, "moving-to-paused", true, false, "Paused", nullptr},
      {IPP_PSTATE_STOPPED, "paused,toner-low-report", true, false, "Paused", nullptr},
  };
  for (const auto& c : cases) {
    const auto words = state_words(c.state, c.reasons, c.accepting);
    const std::string what = std::to_string(c.state) + " " + c.reasons;
    EXPECT_EQ(words.ready, c.ready) << what;
    EXPECT_EQ(words.state, c.word) << what;
    EXPECT_EQ(words.warning.value_or("(none)"), c.warning ? c.warning : "(none)") << what;
  }
}

TEST(UsbDevices, AQueueFindsItsPrinterByMakerModelAndSerial) {
  const std::vector<std::string> plugged = {
      "usb://HP/LaserJet%201020?serial=00CNFW1&interface=1",
      "usb://EPSON/L3110%20Series?serial=X8KE0042",
      "usb://Canon/LBP2900",
  };
  const std::pair<const char*, bool> cases[] = {
      {"usb://HP/LaserJet%201020?serial=00CNFW1", true},  // reached through another interface
      {"usb://HP/LaserJet%201020?serial=00CNFW1&interface=1", true},
      {"usb://HP/LaserJet%201020?serial=00CNFW2", false},  // the same model, another printer
      {"usb://HP/LaserJet%201020", true},                  // a queue made without the serial
      {"usb://EPSON/L3110%20Series?serial=X8KE0042", true},
      {"usb://EPSON/L3110%20Series?serial=X8KE004", false},
      {"usb://EPSON/L3110?serial=X8KE0042", false},
      {"usb://Canon/LBP2900?serial=7", false},  // the device has no serial to match
      {"usb://Canon/LBP2900", true},
      {"usb://Brother/HL-1110", false},
  };
  for (auto [queue, present] : cases)
    EXPECT_EQ(usb_device_present(queue, plugged), present) << queue;
  EXPECT_FALSE(usb_device_present("usb://Canon/LBP2900", {}));
}

TEST(PaperNumbers, StandardSizesTakeTheWindowsNumber) {
  struct Case {
    const char* keyword;
    int width, height;  // hundredths of a millimetre
    int number;
  };
  const Case cases[] = {
      {"na_letter_8.5x11in", 21590, 27940, 1},
      {"na_legal_8.5x14in", 21590, 35560, 5},
      {"iso_a4_210x297mm", 21000, 29700, 9},
      {"iso_a5_148x210mm", 14800, 21000, 11},
      {"na_foolscap_8.5x13in", 21590, 33020, 14},
      {"iso_a3_297x420mm", 29700, 42000, 8},
      {"na_number-10_4.125x9.5in", 10478, 24130, 20},
      // A printer's own name for a standard sheet, as a PPD size drawn in points.
      {"oe_long-bond_8.5x13in", 21590, 33020, 14},
      {"Letter", 27940, 21590, 1},
      {"A4", 20990, 29704, 9},
      // Sizes Windows has no number for.
      {"oe_photo-l_3.5x5in", 8890, 12700, 0},
      {"custom_200x300mm", 20000, 30000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(windows_paper_number(c.keyword, c.width, c.height), c.number) << c.keyword;
}

}  // namespace
}  // namespace lumevo::print
