// The CUPS printers against a real scheduler with real queues.
#include "print/cups_printers.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "print_service.h"

namespace lumevo::print {
namespace {

using lumevo::testing::kColourPrinter;
using lumevo::testing::kJammedPrinter;
using lumevo::testing::kMonoPrinter;
using lumevo::testing::kPausedPrinter;
using lumevo::testing::kTonerLowPrinter;
using lumevo::testing::PrintService;

// A PDF of `pages` empty A4 pages, with a correct cross-reference table.
std::string small_pdf(int pages) {
  std::vector<std::string> objects;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] >>");
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One attribute of a job as text, the way ipptool shows it.
std::string job_value(ipp_t* job, const char* name) {
  ipp_attribute_t* attr = ippFindAttribute(job, name, IPP_TAG_ZERO);
  if (!attr) return "(missing)";
  char text[1024];
  ippAttributeString(attr, text, sizeof text);
  return text;
}

class CupsPrintersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<PrintService>();
    ASSERT_TRUE(service_->ok()) << service_->error();
    printers_ = make_cups_printers();
  }
  void TearDown() override { service_.reset(); }

  const Printer* find(const std::vector<Printer>& list, const std::string& name) {
    for (const auto& p : list)
      if (p.name == name) return &p;
    ADD_FAILURE() << name << " is not listed";
    return nullptr;
  }

  std::unique_ptr<PrintService> service_;
  std::unique_ptr<Printers> printers_;
};

TEST_F(CupsPrintersTest, ListsEveryPrinterSortedWithItsStateInWords) {
  auto list = printers_->list();
  ASSERT_TRUE(list.ok()) << list.error().message;

  struct Row {
    std::string name;
    bool ready;
    std::string state;
    std::string warning;
    bool is_default;
  };
  std::vector<Row> rows;
  for (const auto& p : *list)
    rows.push_back({p.name, p.ready, p.state, p.warning.value_or(""), p.is_default});
  // Ready first, the default first among them, then by lower-case name.
  const std::vector<Row> expected = {
      {kColourPrinter, true, "Ready", "", true},
      {kMonoPrinter, true, "Ready", "", false},
      {kTonerLowPrinter, true, "Ready", "Ink or toner is low", false},
      {kJammedPrinter, false, "Paper jam", "", false},
      {kPausedPrinter, false, "Paused", "", false},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, expected[i].name) << "at " << i;
    EXPECT_EQ(rows[i].ready, expected[i].ready) << rows[i].name;
    EXPECT_EQ(rows[i].state, expected[i].state) << rows[i].name;
    EXPECT_EQ(rows[i].warning, expected[i].warning) << rows[i].name;
    EXPECT_EQ(rows[i].is_default, expected[i].is_default) << rows[i].name;
  }

  // The next look sees a change at once: nothing is kept between calls.
  service_->set_reasons(kJammedPrinter, "none");
  service_->set_reasons(kTonerLowPrinter, "media-empty-error,toner-low-report");
  service_->set_reasons(kMonoPrinter, "input-media-tray-feed-error-error,toner-low-report");
  ASSERT_TRUE(service_->ok()) << service_->error();
  auto again = printers_->list();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(find(*again, kJammedPrinter)->state, "Ready");
  EXPECT_EQ(find(*again, kMonoPrinter)->state, "Paper problem");
  EXPECT_FALSE(find(*again, kMonoPrinter)->ready);
  const Printer* empty = find(*again, kTonerLowPrinter);
  EXPECT_EQ(empty->state, "Out of paper");
  EXPECT_FALSE(empty->warning.has_value()) << "the warning is for ready printers only";
}

TEST_F(CupsPrintersTest, UsbQueueWhosePrinterIsUnpluggedIsNotConnected) {
  // Two USB queues for the same model: one printer plugged in (the backend
  // adds how it is reached to its address), the other unplugged, idle and with
  // a jam left from before, which the unplugging outranks.
  service_->plug_usb(
      {R"(direct usb://Lumevo/Test%20Plain?serial=111&interface=1 )"
       R"("Lumevo Test Plain" "Lumevo Test Plain USB" "MFG:Lumevo;MDL:Test Plain;")"});
  const auto ppd = lumevo::testing::ppd::plain(service_->filter());
  service_->add("Lab-USB", ppd, "usb://Lumevo/Test%20Plain?serial=111");
  service_->add("Room-USB", ppd, "usb://Lumevo/Test%20Plain?serial=222");
  service_->set_reasons("Lab-USB", "toner-low-report");
  service_->set_reasons("Room-USB", "media-jam-error");
  ASSERT_TRUE(service_->ok()) << service_->error();

  auto list = printers_->list();
  ASSERT_TRUE(list.ok()) << list.error().message;
  const Printer* plugged = find(*list, "Lab-USB");
  const Printer* unplugged = find(*list, "Room-USB");
  ASSERT_TRUE(plugged && unplugged);
  EXPECT_TRUE(plugged->ready);
  EXPECT_EQ(plugged->state, "Ready");
  EXPECT_EQ(plugged->warning.value_or(""), "Ink or toner is low");
  EXPECT_FALSE(unplugged->ready);
  EXPECT_EQ(unplugged->state, "Not connected");
  EXPECT_FALSE(unplugged->warning.has_value());
  EXPECT_EQ(find(*list, kColourPrinter)->state, "Ready") << "file: queues are not USB";

  // Plugging it in shows at the next look.
  service_->plug_usb({R"(direct usb://Lumevo/Test%20Plain?serial=222 "Lumevo Test Plain" "USB")"});
  list = printers_->list();
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(find(*list, "Room-USB")->state, "Paper jam");
  EXPECT_EQ(find(*list, "Lab-USB")->state, "Not connected");

  // A scheduler that cannot search for devices calls none unplugged.
  service_->remove_device_search();
  list = printers_->list();
  ASSERT_TRUE(list.ok()) << list.error().message;
  EXPECT_EQ(find(*list, "Lab-USB")->state, "Ready");
  EXPECT_EQ(find(*list, "Room-USB")->state, "Paper jam");
}

TEST_F(CupsPrintersTest, ColourPrinterOffersItsPapersTraysTypesAndQualities) {
  auto list = printers_->list();
  ASSERT_TRUE(list.ok()) << list.error().message;
  const Printer* p = find(*list, kColourPrinter);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->color);
  EXPECT_TRUE(p->duplex);
  EXPECT_TRUE(p->collate);
  EXPECT_TRUE(p->landscape);
  EXPECT_TRUE(p->quality);
  EXPECT_FALSE(p->test);
  EXPECT_FALSE(p->custom);
  EXPECT_EQ(p->custom_min, (std::array<int, 2>{0, 0}));
  EXPECT_EQ(p->custom_max, (std::array<int, 2>{0, 0}));

  // The standard sizes in the printer's order with the Windows numbers; long
  // bond is Windows' 8.5 x 13 in folio, 14.
  ASSERT_EQ(p->papers.size(), 3u);
  const int ids[] = {9, 1, 14};
  const std::array<int, 2> sizes[] = {{2100, 2970}, {2159, 2794}, {2159, 3302}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p->papers[i].id, ids[i]) << p->papers[i].keyword;
    EXPECT_EQ((std::array<int, 2>{p->papers[i].width, p->papers[i].height}), sizes[i])
        << p->papers[i].keyword;
    EXPECT_FALSE(p->papers[i].name.empty()) << p->papers[i].keyword;
  }
  EXPECT_EQ(p->papers[2].keyword, "na_foolscap_8.5x13in");

  std::vector<std::string> sources, types;
  for (const auto& s : p->sources) sources.push_back(s.keyword);
  for (const auto& m : p->media) types.push_back(m.keyword);
  EXPECT_EQ(sources, (std::vector<std::string>{"tray-1", "tray-2"}));
  EXPECT_EQ(types, (std::vector<std::string>{"stationery", "photographic-glossy", "labels"}));
  // Plain and glossy paper have Windows numbers; labels is the printer's own.
  EXPECT_EQ(p->media[0].id, 1);
  EXPECT_EQ(p->media[1].id, 3);
  EXPECT_GE(p->media[2].id, 256);
  EXPECT_NE(p->sources[0].id, p->sources[1].id);
  for (const auto& s : p->sources) EXPECT_FALSE(s.name.empty()) << s.keyword;
  EXPECT_EQ(p->resolutions, (std::vector<std::array<int, 2>>{{600, 600}, {300, 300}}));
}

TEST_F(CupsPrintersTest, BlackAndWhitePrinterTakesLongBondOnlyAsACustomSize) {
  auto list = printers_->list();
  ASSERT_TRUE(list.ok()) << list.error().message;
  const Printer* p = find(*list, kMonoPrinter);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->color);
  EXPECT_FALSE(p->duplex);
  EXPECT_FALSE(p->quality);
  std::vector<int> ids;
  for (const auto& paper : p->papers) ids.push_back(paper.id);
  EXPECT_EQ(ids, (std::vector<int>{9, 1, 5}));
  EXPECT_TRUE(p->custom);
  // 3 x 5 in up to 8.5 x 14 in, which holds 8.5 x 13 in.
  EXPECT_EQ(p->custom_min, (std::array<int, 2>{762, 1270}));
  EXPECT_EQ(p->custom_max, (std::array<int, 2>{2159, 3556}));
  EXPECT_TRUE(p->sources.empty());
  EXPECT_TRUE(p->media.empty());
}

TEST_F(CupsPrintersTest, AnswerIsTheRecordListInTheSameOrder) {
  auto answer = printers_list(*printers_);
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  ASSERT_EQ(answer->size(), 1u);
  const auto& records = (*answer)["printers"];
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0]["name"], kColourPrinter);
  EXPECT_EQ(records[0]["default"], true);
  const auto& bond = records[0]["papers"][2];
  EXPECT_EQ(bond["id"], 14);
  EXPECT_TRUE(bond["name"].is_string());
  EXPECT_EQ(bond["width"], 2159);
  EXPECT_EQ(bond["height"], 3302);
  EXPECT_EQ(records[4]["name"], kPausedPrinter);
  EXPECT_EQ(records[4]["ready"], false);
}

TEST_F(CupsPrintersTest, JobArrivesWithExactlyTheSettingsAsked) {
  struct Case {
    const char* what;
    JobSettings settings;
    std::vector<std::pair<const char*, std::string>> attributes;
  };
  JobSettings full;
  full.title = "Handouts";
  full.copies = 3;
  full.collate = true;
  full.page_ranges = "1-2,4";
  full.sides = Sides::long_edge;
  full.color = true;
  full.media = "na_foolscap_8.5x13in";
  full.source = "tray-2";
  full.type = "photographic-glossy";
  full.quality = Quality::high;

  JobSettings plain;
  plain.title = "Notes";
  plain.copies = 250;  // held to 99
  plain.sides = Sides::short_edge;
  plain.media = "iso_a4_210x297mm";
  plain.resolution = std::array<int, 2>{300, 300};

  JobSettings custom;
  custom.title = "Custom";
  custom.custom_size = std::array<int, 2>{21590, 33020};
  custom.quality = Quality::draft;

  const Case cases[] = {
      {"every option",
       full,
       {{"job-name", "Handouts"},
        {"copies", "3"},
        {"multiple-document-handling", "separate-documents-collated-copies"},
        {"page-ranges", "1-2,4-4"},
        {"sides", "two-sided-long-edge"},
        {"print-color-mode", "color"},
        {"media-col",
         "{media-size={x-dimension=21590 y-dimension=33020} media-source=tray-2 "
         "media-type=photographic-glossy}"},
        {"print-quality", "high"}}},
      {"a size by name, a resolution, grey",
       plain,
       {{"job-name", "Notes"},
        {"copies", "99"},
        {"multiple-document-handling", "separate-documents-uncollated-copies"},
        {"page-ranges", "(missing)"},
        {"sides", "two-sided-short-edge"},
        {"print-color-mode", "monochrome"},
        {"media", "iso_a4_210x297mm"},
        {"printer-resolution", "300dpi"},
        {"print-quality", "(missing)"}}},
      {"a size by its dimensions, draft",
       custom,
       {{"copies", "1"},
        {"sides", "one-sided"},
        {"media-col", "{media-size={x-dimension=21590 y-dimension=33020}}"},
        {"print-quality", "draft"}}},
  };

  const std::string pdf = small_pdf(4);
  for (const auto& c : cases) {
    auto sent = printers_->submit(kColourPrinter, pdf, c.settings);
    ASSERT_TRUE(sent.ok()) << c.what << ": " << sent.error().message;
    auto jobs = service_->finished_jobs(kColourPrinter);
    ASSERT_FALSE(jobs.empty()) << c.what;
    ipp_t* job = jobs.back();  // the newest
    EXPECT_EQ(job_value(job, "job-state"), "completed") << c.what;
    for (const auto& [name, value] : c.attributes) EXPECT_EQ(job_value(job, name), value) << c.what;
    for (ipp_t* j : jobs) ippDelete(j);
    EXPECT_EQ(read_file(service_->output(kColourPrinter)), pdf) << c.what << ": the bytes sent";
  }
  EXPECT_EQ(service_->finished_jobs(kColourPrinter).size(), std::size(cases))
      << "one job per submit";
}

TEST_F(CupsPrintersTest, RefusalsAreTheTeachersTexts) {
  // A queue whose printer cannot take a PDF: the scheduler refuses the document.
  service_->add("no-pdf", lumevo::testing::ppd::pictures_only(service_->filter()));
  service_->accept_jobs(kMonoPrinter, false);
  ASSERT_TRUE(service_->ok()) << service_->error();

  struct Case {
    const char* printer;
    std::string_view text;
  };
  const Case cases[] = {
      {"no-such-printer", kTextNotAvailable},
      {kMonoPrinter, kTextNotAvailable},
      {"no-pdf", kTextProblem},
  };
  JobSettings settings;
  for (const auto& c : cases) {
    auto sent = printers_->submit(c.printer, small_pdf(1), settings);
    ASSERT_FALSE(sent.ok()) << c.printer;
    EXPECT_EQ(sent.error().message, c.text) << c.printer;
  }
  // Nothing half-sent is left to print.
  for (ipp_t* job : service_->finished_jobs("no-pdf")) {
    EXPECT_NE(job_value(job, "job-state"), "completed");
    ippDelete(job);
  }

  // A paused printer still queues the job: it prints when it comes back.
  EXPECT_TRUE(printers_->submit(kPausedPrinter, small_pdf(1), settings).ok());

  service_.reset();  // the scheduler stops
  auto gone = printers_->submit(kColourPrinter, small_pdf(1), settings);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, kTextNotAvailable);
}

// A scheduler that takes connections and never answers.
class SilentScheduler {
 public:
  SilentScheduler() {
    char pattern[] = "/tmp/lumevo-silent-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    path_ = dir_ + "/cups.sock";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path_.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);  // the kernel accepts; nobody reads
    ::setenv("CUPS_SERVER", path_.c_str(), 1);
    cupsSetServer(path_.c_str());
  }
  ~SilentScheduler() {
    cupsSetServer(nullptr);
    ::unsetenv("CUPS_SERVER");
    ::close(fd_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::string dir_, path_;
  int fd_ = -1;
};

TEST(CupsPrintersNoService, SchedulerThatNeverAnswersIsNoAnswer) {
  SilentScheduler silent;
  const CupsLimits limits{std::chrono::milliseconds(200), std::chrono::milliseconds(200)};
  auto printers = make_cups_printers(limits);
  auto list = printers->list();
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error().message, "The print service did not answer.");
  auto sent = printers->submit(kColourPrinter, small_pdf(1), JobSettings{});
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().message, kTextNoAnswer);
}

TEST(CupsPrintersNoService, NoSchedulerIsAnEmptyList) {
  const std::string nowhere = "/tmp/lumevo-no-cups-here/cups.sock";
  ::setenv("CUPS_SERVER", nowhere.c_str(), 1);
  cupsSetServer(nowhere.c_str());
  auto list = make_cups_printers()->list();
  ASSERT_TRUE(list.ok()) << list.error().message;
  EXPECT_TRUE(list->empty());
  auto answer = printers_list(*make_cups_printers());
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->dump(), R"({"printers":[]})");
  cupsSetServer(nullptr);
  ::unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace lumevo::print
