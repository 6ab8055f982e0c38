// print_document against a private CUPS scheduler (print_service.h): the job
// the printer received carries exactly the settings the page asked, and a job
// the printer cannot take is refused before anything is sent. Only the
// browser's PDF is a stand-in.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/base64.h"
#include "pdf_fixture.h"
#include "print/cups_printers.h"
#include "print/print_commands.h"
#include "print_service.h"

namespace lumevo::print {
namespace {

using lumevo::testing::kColourPrinter;
using lumevo::testing::kMonoPrinter;
using lumevo::testing::PrintService;

std::string job_value(ipp_t* job, const char* name) {
  ipp_attribute_t* attr = ippFindAttribute(job, name, IPP_TAG_ZERO);
  if (!attr) return "(missing)";
  char text[1024];
  ippAttributeString(attr, text, sizeof text);
  return text;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class PrintDocumentService : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<PrintService>();
    ASSERT_TRUE(service_->ok()) << service_->error();
    printers_ = make_cups_printers();
    std::shared_ptr<Printers> shared = make_cups_printers();
    add_print_commands(
        table_,
        {[this](const std::string& method, const Json&, std::chrono::milliseconds) -> Result<Json> {
           ++browser_calls_;
           if (method == "Page.printToPDF") return Json{{"stream", "1"}};
           if (method == "IO.read")
             return Json{{"base64Encoded", true}, {"data", base64_encode(pdf_)}, {"eof", true}};
           return Json::object();
         },
         shared,
         nullptr,
         {}});
  }

  Result<OrderedJson> invoke(const std::string& name, const Json& args) {
    std::optional<Result<OrderedJson>> answer;
    CommandBridge(table_, nullptr).dispatch("main", name, args, [&](Result<OrderedJson> r) {
      answer = std::move(r);
    });
    return std::move(*answer);
  }

  const Printer& listed(const std::string& name) {
    list_ = printers_->list().value();
    for (const auto& p : list_)
      if (p.name == name) return p;
    throw std::runtime_error(name + " is not listed");
  }

  std::unique_ptr<PrintService> service_;
  std::unique_ptr<Printers> printers_;
  std::vector<Printer> list_;
  CommandTable table_;
  std::string pdf_ =
      lumevo::testing::make_pdf(std::vector<lumevo::testing::PageSize>(4, lumevo::testing::kA4));
  int browser_calls_ = 0;
};

TEST_F(PrintDocumentService, ColourPrinterGetsOneJobWithTheAskedSettings) {
  const Printer& colour = listed(kColourPrinter);
  const Paper& long_bond = colour.papers.at(2);
  ASSERT_EQ(long_bond.keyword, "na_foolscap_8.5x13in");
  const Json job = {{"printer", kColourPrinter},
                    {"copies", 2},
                    {"collate", true},
                    {"pages", "1-2, 4"},
                    {"color", true},
                    {"duplex", "long"},
                    {"landscape", false},
                    {"paper", {{"id", long_bond.id}, {"width", 2159}, {"height", 3302}}},
                    {"source", colour.sources.at(1).id},
                    {"media", colour.media.at(1).id},
                    {"quality", "high"}};
  auto answer = invoke("print_document", {{"job", job}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, (OrderedJson{{"ok", true}, {"printer", kColourPrinter}, {"pdf", nullptr}}));

  auto jobs = service_->finished_jobs(kColourPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  const std::pair<const char*, const char*> expected[] = {
      {"copies", "2"},
      {"multiple-document-handling", "separate-documents-collated-copies"},
      {"page-ranges", "1-2,4-4"},
      {"sides", "two-sided-long-edge"},
      {"print-color-mode", "color"},
      {"media-col",
       "{media-size={x-dimension=21590 y-dimension=33020} media-source=tray-2 "
       "media-type=photographic-glossy}"},
      {"print-quality", "high"},
  };
  for (auto [name, value] : expected) EXPECT_EQ(job_value(jobs[0], name), value) << name;
  for (ipp_t* j : jobs) ippDelete(j);
  EXPECT_EQ(read_file(service_->output(kColourPrinter)), pdf_);
}

TEST_F(PrintDocumentService, JobTheMonoPrinterCannotTakeIsRefusedBeforeAnythingIsSent) {
  const Printer& mono = listed(kMonoPrinter);
  const Json job = {{"printer", kMonoPrinter},
                    {"copies", 1},
                    {"collate", true},
                    {"pages", ""},
                    {"color", true},
                    {"duplex", "none"},
                    {"landscape", false},
                    {"paper", {{"id", mono.papers.at(0).id}, {"width", 2100}, {"height", 2970}}},
                    {"source", nullptr},
                    {"media", nullptr},
                    {"quality", "normal"}};
  auto answer = invoke("print_document", {{"job", job}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "This printer prints in black and white only.");
  EXPECT_EQ(browser_calls_, 0);
  EXPECT_TRUE(service_->finished_jobs(kMonoPrinter).empty());
}

}  // namespace
}  // namespace lumevo::print
