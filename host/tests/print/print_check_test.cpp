#include "print/print_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumevo::print {
namespace {

Printer colour_printer() {
  Printer p;
  p.name = "Office Colour";
  p.ready = true;
  p.state = "Ready";
  p.color = p.duplex = p.collate = p.quality = true;
  p.papers = {{9, "A4", 2100, 2970, "iso_a4_210x297mm"},
              {1, "Letter", 2159, 2794, "na_letter_8.5x11in"},
              {14, "Long bond", 2159, 3302, "na_foolscap_8.5x13in"}};
  p.custom = true;
  p.custom_min = {762, 1270};
  p.custom_max = {2159, 3556};
  p.sources = {{7, "Automatic", "auto"}, {258, "Tray 2", "tray-2"}};
  p.media = {{1, "Plain paper", "stationery"}, {257, "Glossy photo", "photographic-glossy"}};
  p.resolutions = {{600, 600}, {1200, 600}};
  return p;
}

Printer mono_printer() {
  Printer p;
  p.name = "Hall";
  p.papers = {{9, "A4", 2100, 2970, "iso_a4_210x297mm"}};
  p.resolutions = {{300, 300}};
  return p;
}

PrintJob plain_job() {
  PrintJob job;
  job.printer = "Office Colour";
  job.copies = 1;
  job.color = false;
  job.duplex = "none";
  job.paper = {9, 2100, 2970};
  job.quality = "normal";
  return job;
}

// One change to a plain job, the printer it goes to, and the sentence it
// answers (nullptr: accepted).
struct Case {
  const char* what;
  std::function<void(PrintJob&)> change;
  Printer printer;
  const char* message;
};

TEST(PrintCheck, EveryRuleAnswersItsSentence) {
  const Printer no_papers = [] {
    Printer p = mono_printer();
    p.papers.clear();
    return p;
  }();
  const Case cases[] = {
      {"plain job", [](PrintJob&) {}, colour_printer(), nullptr},
      {"paper number not listed",
       [](PrintJob& j) {
         j.paper = {11, 1480, 2100};
       },
       colour_printer(), "This printer does not have that paper size."},
      {"custom size within limits",
       [](PrintJob& j) {
         j.paper = {std::nullopt, 3302, 2159};
       },
       colour_printer(), nullptr},
      {"custom size too long",
       [](PrintJob& j) {
         j.paper = {std::nullopt, 2159, 3600};
       },
       colour_printer(), "This printer cannot print on paper of that size."},
      {"custom size too narrow",
       [](PrintJob& j) {
         j.paper = {std::nullopt, 700, 2000};
       },
       colour_printer(), "This printer cannot print on paper of that size."},
      {"custom size on a printer without",
       [](PrintJob& j) {
         j.paper = {std::nullopt, 2100, 2970};
       },
       mono_printer(), "This printer cannot print on paper of that size."},
      {"any size on a printer listing no papers",
       [](PrintJob& j) {
         j.paper = {std::nullopt, 2100, 2970};
       },
       no_papers, nullptr},
      {"zero size on a printer listing no papers",
       [](PrintJob& j) {
         j.paper = {std::nullopt, 0, 2970};
       },
       no_papers, "This printer cannot print on paper of that size."},
      {"source listed", [](PrintJob& j) { j.source = 258; }, colour_printer(), nullptr},
      {"source not listed", [](PrintJob& j) { j.source = 3; }, colour_printer(),
       "This printer does not have that paper source."},
      {"paper type not listed", [](PrintJob& j) { j.media = 2; }, colour_printer(),
       "This printer does not have that paper type."},
      {"draft", [](PrintJob& j) { j.quality = "draft"; }, colour_printer(), nullptr},
      {"empty quality", [](PrintJob& j) { j.quality = ""; }, mono_printer(), nullptr},
      {"high without quality levels", [](PrintJob& j) { j.quality = "high"; }, mono_printer(),
       "This printer does not have that quality."},
      {"listed resolution", [](PrintJob& j) { j.quality = "dpi:1200x600"; }, colour_printer(),
       nullptr},
      {"resolution turned", [](PrintJob& j) { j.quality = "dpi:600x1200"; }, colour_printer(),
       "This printer does not have that quality."},
      {"resolution with one number", [](PrintJob& j) { j.quality = "dpi:600"; }, colour_printer(),
       "This printer does not have that quality."},
      {"resolution with spaces", [](PrintJob& j) { j.quality = "dpi: 600x600"; }, colour_printer(),
       "This printer does not have that quality."},
      {"unknown quality", [](PrintJob& j) { j.quality = "best"; }, colour_printer(),
       "This printer does not have that quality."},
      {"colour on black and white", [](PrintJob& j) { j.color = true; }, mono_printer(),
       "This printer prints in black and white only."},
      {"both sides without duplex", [](PrintJob& j) { j.duplex = "long"; }, mono_printer(),
       "This printer does not print on both sides by itself."},
      {"an unknown side count is one side", [](PrintJob& j) { j.duplex = "both"; }, mono_printer(),
       nullptr},
      {"page list", [](PrintJob& j) { j.pages = "1,,2"; }, colour_printer(),
       "Write the pages as numbers and ranges, for example 1-3, 5."},
      // The first failing rule wins: paper before colour, colour before pages.
      {"paper and colour both wrong",
       [](PrintJob& j) {
         j.paper = {11, 1480, 2100};
         j.color = true;
       },
       mono_printer(), "This printer does not have that paper size."},
      {"colour and pages both wrong",
       [](PrintJob& j) {
         j.color = true;
         j.pages = "0";
       },
       mono_printer(), "This printer prints in black and white only."},
      {"paper number with no size",
       [](PrintJob& j) {
         j.paper = {9, 0, 0};
       },
       colour_printer(), "The paper size is missing."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrintJob job = plain_job();
    c.change(job);
    auto checked = check_job(job, c.printer);
    if (c.message == nullptr) {
      EXPECT_TRUE(checked) << checked.error().message;
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().message, c.message);
    }
  }
}

TEST(PrintCheck, AcceptedJobCarriesItsSettingsToThePrinter) {
  PrintJob job = plain_job();
  job.copies = 250;
  job.collate = false;
  job.pages = " 1-2, 4";
  job.color = true;
  job.duplex = "short";
  job.landscape = true;
  job.paper = {14, 2159, 3302};
  job.source = 258;
  job.media = 257;
  job.quality = "high";
  auto checked = check_job(job, colour_printer());
  ASSERT_TRUE(checked) << checked.error().message;
  const JobSettings& s = checked->job;
  EXPECT_EQ(s.copies, 99);
  EXPECT_FALSE(s.collate);
  EXPECT_EQ(s.page_ranges, "1-2,4");
  EXPECT_TRUE(s.color);
  EXPECT_EQ(s.sides, Sides::short_edge);
  EXPECT_EQ(s.media, "na_foolscap_8.5x13in");
  EXPECT_FALSE(s.custom_size.has_value());
  EXPECT_EQ(s.source, "tray-2");
  EXPECT_EQ(s.type, "photographic-glossy");
  EXPECT_EQ(s.quality, Quality::high);
  EXPECT_FALSE(s.resolution.has_value());
  EXPECT_TRUE(s.landscape);
  // The PDF is laid out on the same sheet, upright, turned by landscape.
  EXPECT_DOUBLE_EQ(checked->layout.page_width, 8.5);
  EXPECT_DOUBLE_EQ(checked->layout.page_height, 13.0);
  EXPECT_TRUE(checked->layout.landscape);

  job = plain_job();
  job.paper = {std::nullopt, 3302, 2159};
  job.quality = "dpi:600x600";
  checked = check_job(job, colour_printer());
  ASSERT_TRUE(checked);
  EXPECT_TRUE(checked->job.media.empty());
  EXPECT_EQ(checked->job.custom_size, (std::array<int, 2>{21590, 33020}));
  EXPECT_EQ(checked->job.resolution, (std::array<int, 2>{600, 600}));
  EXPECT_TRUE(checked->job.source.empty());
  EXPECT_TRUE(checked->job.type.empty());
}

TEST(PrintCheck, ResolutionsAreTwoWholeNumbersJoinedByX) {
  EXPECT_EQ(parse_resolution("dpi:600x600"), (std::array<int, 2>{600, 600}));
  EXPECT_EQ(parse_resolution("dpi:1200x300"), (std::array<int, 2>{1200, 300}));
  for (const char* bad : {"dpi:600", "dpi:600x", "dpix600x600", "dpi:600X600", "dpi:6.0x600",
                          "dpi:600x600x600", "600x600", "dpi:99999999999x1"})
    EXPECT_FALSE(parse_resolution(bad).has_value()) << bad;
}

}  // namespace
}  // namespace lumevo::print
