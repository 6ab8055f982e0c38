#include "print/print_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/base64.h"
#include "pdf_fixture.h"
#include "temp_dir.h"

namespace lumevo::print {
namespace {

using testing::kA4;
using testing::make_pdf;
using testing::TempDir;

std::string decoded(std::string_view text) {
  auto bytes = base64_decode(text);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or("");
}

// The browser's side of Page.printToPDF: it answers a stream handle and hands
// the PDF out in the pieces asked for. What it was asked is kept.
struct FakeBrowser {
  std::mutex mutex;
  std::string pdf = make_pdf({kA4});
  bool give_stream = true;
  std::vector<Json> print_params;
  std::vector<int> read_sizes;
  int closed = 0;
  std::size_t at = 0;

  std::vector<std::chrono::milliseconds> limits;

  Result<Json> call(const std::string& method, const Json& params,
                    std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex);
    limits.push_back(limit);
    if (method == "Page.printToPDF") {
      print_params.push_back(params);
      at = 0;
      if (!give_stream) return Json::object();
      return Json{{"stream", "7"}};
    }
    if (method == "IO.read") {
      EXPECT_EQ(params.at("handle"), "7");
      const int size = params.at("size").get<int>();
      read_sizes.push_back(size);
      std::string piece = pdf.substr(std::min(at, pdf.size()), size);
      at += piece.size();
      return Json{
          {"base64Encoded", true}, {"data", base64_encode(piece)}, {"eof", at >= pdf.size()}};
    }
    if (method == "IO.close") {
      ++closed;
      return Json::object();
    }
    return make_error("unexpected " + method);
  }
};

// The print service's side: two printers, and every job handed over.
struct FakePrinters : Printers {
  struct Sent {
    std::string printer;
    std::string pdf;
    JobSettings settings;
  };
  std::vector<Sent> sent;
  std::optional<Error> refuse;

  Result<std::vector<Printer>> list() override {
    Printer colour;
    colour.name = "Office Colour";
    colour.ready = true;
    colour.state = "Ready";
    colour.color = colour.duplex = colour.collate = true;
    colour.papers = {{9, "A4", 2100, 2970, "iso_a4_210x297mm"}};
    Printer mono;
    mono.name = "Hall";
    mono.state = "Paused";
    mono.papers = colour.papers;
    return std::vector<Printer>{colour, mono};
  }
  Result<void> submit(const std::string& printer, std::string_view pdf,
                      const JobSettings& settings) override {
    if (refuse) return *refuse;
    sent.push_back({printer, std::string(pdf), settings});
    return {};
  }
};

struct FakeDialog : SaveDialog {
  std::optional<std::filesystem::path> answer;
  std::vector<SaveRequest> asked;
  Result<std::optional<std::filesystem::path>> ask(const SaveRequest& request,
                                                   std::stop_token) override {
    asked.push_back(request);
    return answer;
  }
};

Json preview_job(bool landscape = false) {
  return {{"printer", ""},          {"copies", 1},
          {"collate", true},        {"pages", ""},
          {"color", true},          {"duplex", "none"},
          {"landscape", landscape}, {"paper", {{"id", nullptr}, {"width", 2100}, {"height", 2970}}},
          {"source", nullptr},      {"media", nullptr},
          {"quality", "normal"}};
}

class PrintCommands : public ::testing::Test {
 protected:
  PrintCommands() {
    dialog = std::make_shared<FakeDialog>();
    printers = std::make_shared<FakePrinters>();
    add_print_commands(
        table, {[this](const std::string& m, const Json& p, std::chrono::milliseconds limit) {
                  return browser.call(m, p, limit);
                },
                printers,
                dialog,
                {}});
  }

  // Through the bridge, as a page calls it: arguments are checked first.
  Result<OrderedJson> invoke(const std::string& name, const Json& args) {
    std::optional<Result<OrderedJson>> answer;
    bridge.dispatch("main", name, args, [&](Result<OrderedJson> r) { answer = std::move(r); });
    EXPECT_TRUE(answer.has_value());
    return std::move(*answer);
  }

  std::string failure(const std::string& name, const Json& args) {
    auto r = invoke(name, args);
    EXPECT_FALSE(r) << name << " answered " << (r ? r->dump() : "");
    return r ? std::string() : r.error().message;
  }

  FakeBrowser browser;
  std::shared_ptr<FakePrinters> printers;
  std::shared_ptr<FakeDialog> dialog;
  CommandTable table;
  CommandBridge bridge{table, nullptr};
};

TEST_F(PrintCommands, PreviewAnswersPagesAndFirstPageSizeInPoints) {
  auto answer = invoke("print_preview", {{"job", preview_job()}, {"run", 0}, {"key", "a4"}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->begin().key(), "pages");  // in the order the pages read them
  EXPECT_EQ((*answer)["pages"], 1);
  EXPECT_NEAR((*answer)["width"].get<double>(), 595.3, 0.1);
  EXPECT_NEAR((*answer)["height"].get<double>(), 841.9, 0.1);
  // Read in 64 KiB pieces and closed afterwards.
  EXPECT_EQ(browser.read_sizes.front(), 65536);
  EXPECT_EQ(browser.closed, 1);
}

TEST_F(PrintCommands, LayoutAsksForTheUprightSheetTurnedByLandscape) {
  Json job = preview_job(true);
  job["pages"] = "2-3";
  job["copies"] = 5;
  job["paper"] = {{"id", nullptr}, {"width", 2794}, {"height", 2159}};
  ASSERT_TRUE(invoke("print_preview", {{"job", job}, {"run", 1}, {"key", "k"}}));
  const Json& params = browser.print_params.at(0);
  EXPECT_EQ(params["landscape"], true);
  EXPECT_DOUBLE_EQ(params["paperWidth"].get<double>(), 8.5);
  EXPECT_DOUBLE_EQ(params["paperHeight"].get<double>(), 11.0);
  EXPECT_EQ(params["pageRanges"], "");  // every page is laid out
  EXPECT_EQ(params["transferMode"], "ReturnAsStream");
  EXPECT_EQ(params["preferCSSPageSize"], true);
  EXPECT_EQ(params["displayHeaderFooter"], false);
}

TEST_F(PrintCommands, PagesAreDrawnFromTheKeptRunUntilTheKeyChangesOrTheStoreIsCleared) {
  browser.pdf = make_pdf({kA4, kA4, kA4});
  ASSERT_TRUE(invoke("print_preview", {{"job", preview_job()}, {"run", 0}, {"key", "a4"}}));
  ASSERT_TRUE(invoke("print_preview", {{"job", preview_job()}, {"run", 1}, {"key", "a4"}}));

  auto page =
      invoke("print_preview_page", {{"run", 0}, {"key", "a4"}, {"page", 3}, {"width", 400}});
  ASSERT_TRUE(page) << page.error().message;
  const std::string address = page->get<std::string>();
  ASSERT_TRUE(address.starts_with(kPngAddress));
  const std::string png = decoded(address.substr(kPngAddress.size()));
  EXPECT_EQ(png.substr(1, 3), "PNG");

  EXPECT_EQ(
      failure("print_preview_page", {{"run", 0}, {"key", "short"}, {"page", 1}, {"width", 400}}),
      "stale");
  EXPECT_EQ(failure("print_preview_page", {{"run", 7}, {"key", "a4"}, {"page", 1}, {"width", 400}}),
            "stale");

  // Run 0 laid out again for another paper: only run 0 moves on.
  ASSERT_TRUE(invoke("print_preview", {{"job", preview_job()}, {"run", 0}, {"key", "long"}}));
  EXPECT_EQ(failure("print_preview_page", {{"run", 0}, {"key", "a4"}, {"page", 1}, {"width", 400}}),
            "stale");
  EXPECT_TRUE(
      invoke("print_preview_page", {{"run", 0}, {"key", "long"}, {"page", 1}, {"width", 400}}));
  EXPECT_TRUE(
      invoke("print_preview_page", {{"run", 1}, {"key", "a4"}, {"page", 1}, {"width", 400}}));

  auto cleared = invoke("print_preview_clear", nullptr);
  ASSERT_TRUE(cleared);
  EXPECT_TRUE(cleared->is_null());
  EXPECT_EQ(failure("print_preview_page", {{"run", 1}, {"key", "a4"}, {"page", 1}, {"width", 400}}),
            "stale");
}

TEST_F(PrintCommands, PicturesAreHeldBetween200And2000PixelsWide) {
  ASSERT_TRUE(invoke("print_preview", {{"job", preview_job()}, {"run", 0}, {"key", "a4"}}));
  for (auto [asked, drawn] : {std::pair{50, 200}, std::pair{5000, 2000}, std::pair{640, 640}}) {
    auto page =
        invoke("print_preview_page", {{"run", 0}, {"key", "a4"}, {"page", 1}, {"width", asked}});
    ASSERT_TRUE(page) << page.error().message;
    const std::string png = decoded(page->get<std::string>().substr(kPngAddress.size()));
    const auto* b = reinterpret_cast<const unsigned char*>(png.data());
    EXPECT_EQ((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19], drawn) << asked;
  }
}

TEST_F(PrintCommands, PageZeroAndPagesPastTheEndAreRefused) {
  ASSERT_TRUE(invoke("print_preview", {{"job", preview_job()}, {"run", 0}, {"key", "a4"}}));
  EXPECT_EQ(failure("print_preview_page", {{"run", 0}, {"key", "a4"}, {"page", 0}, {"width", 400}}),
            "There is no such page.");
  EXPECT_EQ(failure("print_preview_page", {{"run", 0}, {"key", "a4"}, {"page", 2}, {"width", 400}}),
            "The page could not be drawn: the PDF has 1 pages and no page 2");
}

TEST_F(PrintCommands, FailedLayoutsAnswerTheirSentenceAndKeepTheStore) {
  ASSERT_TRUE(invoke("print_preview", {{"job", preview_job()}, {"run", 0}, {"key", "a4"}}));
  browser.give_stream = false;
  EXPECT_EQ(failure("print_preview", {{"job", preview_job()}, {"run", 0}, {"key", "b"}}),
            "No pages were made.");
  browser.give_stream = true;
  browser.pdf.clear();
  EXPECT_EQ(failure("print_page_count", {{"job", preview_job()}}),
            "The pages could not be laid out.");
  browser.pdf = "not a PDF";
  EXPECT_EQ(failure("print_preview", {{"job", preview_job()}, {"run", 0}, {"key", "b"}}),
            "The preview could not be made: the PDF could not be read");
  Json bad = preview_job();
  bad["pages"] = "3-1";
  EXPECT_EQ(failure("print_preview", {{"job", bad}, {"run", 0}, {"key", "b"}}),
            "Write the pages as numbers and ranges, for example 1-3, 5.");
  bad = preview_job();
  bad["paper"]["width"] = 0;
  EXPECT_EQ(failure("print_page_count", {{"job", bad}}), "The paper size is missing.");
  // The first preview is still there, under its key.
  EXPECT_TRUE(
      invoke("print_preview_page", {{"run", 0}, {"key", "a4"}, {"page", 1}, {"width", 400}}));
}

TEST_F(PrintCommands, PageCountCountsTheLaidOutPages) {
  browser.pdf = make_pdf(std::vector<testing::PageSize>(12, kA4));
  auto count = invoke("print_page_count", {{"job", preview_job()}});
  ASSERT_TRUE(count) << count.error().message;
  EXPECT_EQ(*count, 12);
}

TEST_F(PrintCommands, BadArgumentsAreRefusedBeforeAnythingIsLaidOut) {
  struct Case {
    const char* command;
    Json args;
    const char* message;
  };
  const Case cases[] = {
      {"print_preview",
       {{"run", 0}, {"key", "a4"}},
       "The command \"print_preview\" needs the argument \"job\" (a record)."},
      {"print_preview",
       {{"job", preview_job()}, {"run", "0"}, {"key", "a4"}},
       "For the command \"print_preview\", the argument \"run\" must be a whole number."},
      {"print_preview",
       {{"job", preview_job()}, {"run", -1}, {"key", "a4"}},
       "For the command \"print_preview\", the argument \"run\" must be a whole number from 0 to "
       "4294967295."},
      {"print_preview",
       {{"job", preview_job()}, {"run", 0}, {"key", 4}},
       "For the command \"print_preview\", the argument \"key\" must be a text."},
      {"print_preview_page",
       {{"run", 0}, {"key", "a4"}, {"page", 1.5}, {"width", 400}},
       "For the command \"print_preview_page\", the argument \"page\" must be a whole number."},
      {"print_preview_page",
       {{"run", 0}, {"key", "a4"}, {"page", 1}},
       "The command \"print_preview_page\" needs the argument \"width\" (a whole number)."},
      {"print_page_count",
       {{"job", "all"}},
       "For the command \"print_page_count\", the argument \"job\" must be a record."},
      {"print_page_count",
       {{"job", {{"printer", ""}}}},
       "The command \"print_page_count\" needs the job's \"copies\" (a whole number)."},
      {"save_notes_pdf",
       {{"name", "notes"}},
       "The command \"save_notes_pdf\" needs the argument \"paper\" (a record)."},
      {"save_notes_pdf",
       {{"name", "notes"}, {"paper", {{"width", "210"}, {"height", 2970}}}},
       "For the command \"save_notes_pdf\", the paper's \"width\" must be a whole number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(failure(c.command, c.args), c.message);
  }
  EXPECT_TRUE(browser.print_params.empty());
  EXPECT_TRUE(dialog->asked.empty());
}

TEST_F(PrintCommands, NotesAreSavedWholeWhereTheTeacherChose) {
  TempDir folder("lumevo-notes");
  const auto target = folder.path() / "Week 1 notes.pdf";
  dialog->answer = target;
  auto saved =
      invoke("save_notes_pdf",
             {{"name", "fbo-notes"}, {"paper", {{"id", 9}, {"width", 2970}, {"height", 2100}}}});
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(*saved, (OrderedJson{{"ok", true}, {"path", target.string()}}));
  std::ifstream in(target, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), browser.pdf);

  ASSERT_EQ(dialog->asked.size(), 1u);
  EXPECT_EQ(dialog->asked[0].file_name, "fbo-notes.pdf");
  EXPECT_EQ(dialog->asked[0].filter_name, "PDF document");
  EXPECT_EQ(dialog->asked[0].pattern, "*.pdf");
  // A landscape paper record still gives an upright page.
  const Json& params = browser.print_params.at(0);
  EXPECT_EQ(params["landscape"], false);
  EXPECT_NEAR(params["paperWidth"].get<double>(), 2100 / 254.0, 1e-9);
  EXPECT_NEAR(params["paperHeight"].get<double>(), 2970 / 254.0, 1e-9);
}

TEST_F(PrintCommands, CancelledOrSizelessSavesWriteNothing) {
  TempDir folder("lumevo-notes");
  const Json paper = {{"id", nullptr}, {"width", 2159}, {"height", 3302}};
  auto cancelled = invoke("save_notes_pdf", {{"name", "notes"}, {"paper", paper}});
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(*cancelled, (OrderedJson{{"ok", false}, {"cancelled", true}}));

  dialog->answer = folder.path() / "notes.pdf";
  EXPECT_EQ(failure("save_notes_pdf",
                    {{"name", "notes"}, {"paper", {{"id", nullptr}, {"width", 0}, {"height", 0}}}}),
            "The paper size is missing.");
  EXPECT_EQ(dialog->asked.size(), 2u);  // refused only after the teacher chose
  EXPECT_TRUE(browser.print_params.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

  dialog->answer = folder.path() / "missing" / "notes.pdf";
  EXPECT_EQ(failure("save_notes_pdf", {{"name", "notes"}, {"paper", paper}}),
            "The test PDF was not written.");
}

TEST_F(PrintCommands, PrintersAreListedInTheirRecords) {
  auto answer = invoke("printers_list", nullptr);
  ASSERT_TRUE(answer) << answer.error().message;
  ASSERT_EQ((*answer)["printers"].size(), 2u);
  EXPECT_EQ((*answer)["printers"][0]["name"], "Office Colour");
  EXPECT_EQ((*answer)["printers"][0]["papers"][0]["id"], 9);
}

TEST_F(PrintCommands, DocumentGoesAsOneJobWithTheJobsSettings) {
  browser.pdf = make_pdf({kA4, kA4, kA4});
  Json job = preview_job();
  job["printer"] = "Office Colour";
  job["copies"] = 3;
  job["collate"] = false;
  job["pages"] = "2 - 3";
  job["duplex"] = "long";
  job["paper"] = {{"id", 9}, {"width", 2100}, {"height", 2970}};
  auto answer = invoke("print_document", {{"job", job}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, (OrderedJson{{"ok", true}, {"printer", "Office Colour"}, {"pdf", nullptr}}));
  ASSERT_EQ(printers->sent.size(), 1u);
  const auto& sent = printers->sent[0];
  EXPECT_EQ(sent.printer, "Office Colour");
  EXPECT_EQ(sent.pdf, browser.pdf);
  EXPECT_EQ(sent.settings.copies, 3);
  EXPECT_FALSE(sent.settings.collate);
  EXPECT_EQ(sent.settings.page_ranges, "2-3");
  EXPECT_EQ(sent.settings.sides, Sides::long_edge);
  EXPECT_TRUE(sent.settings.color);
  EXPECT_EQ(sent.settings.media, "iso_a4_210x297mm");
  // Laid out whole: the page list is the printer's to apply.
  EXPECT_EQ(browser.print_params.at(0)["pageRanges"], "");
}

TEST_F(PrintCommands, DocumentThatDoesNotFitIsRefusedBeforeAnythingIsSent) {
  Json job = preview_job();
  job["paper"] = {{"id", 9}, {"width", 2100}, {"height", 2970}};
  job["printer"] = "Hall";  // black and white
  EXPECT_EQ(failure("print_document", {{"job", job}}),
            "This printer prints in black and white only.");
  job["printer"] = "Gone";
  EXPECT_EQ(failure("print_document", {{"job", job}}), kNoSuchPrinter);
  job["printer"] = "office colour";  // names compare exactly
  EXPECT_EQ(failure("print_document", {{"job", job}}), kNoSuchPrinter);
  EXPECT_TRUE(browser.print_params.empty());
  EXPECT_TRUE(printers->sent.empty());

  job["printer"] = "Office Colour";
  printers->refuse = make_error(std::string(kTextNotAvailable));
  EXPECT_EQ(failure("print_document", {{"job", job}}), kTextNotAvailable);
}

// A layout shares one limit among its calls; the browser not answering within
// it reads as the printer not answering, whatever the call's own words.
TEST(PdfOutput, NoAnswerWithinTheLimitIsThePrinterNotAnswering) {
  const PrintSettings a4{8.27, 11.69};
  FakeBrowser browser;
  ASSERT_TRUE(PdfOutput([&](const std::string& m, const Json& p, std::chrono::milliseconds l) {
                return browser.call(m, p, l);
              }).bytes(a4));
  ASSERT_FALSE(browser.limits.empty());
  // What is left of the layout's time, not the web view's usual 30 seconds.
  EXPECT_GT(browser.limits.front(), kLayoutLimit - std::chrono::minutes(1));
  EXPECT_LE(browser.limits.back(), browser.limits.front());

  const auto stuck = [](const std::string& method, const Json&,
                        std::chrono::milliseconds limit) -> Result<Json> {
    std::this_thread::sleep_for(limit + std::chrono::milliseconds(5));
    return make_error(method + ": the browser did not answer in time");
  };
  auto late = PdfOutput(stuck, std::chrono::milliseconds(20)).bytes(a4);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "The printer did not answer.");

  const auto refused = [](const std::string&, const Json&, std::chrono::milliseconds) {
    return Result<Json>(make_error("Page.printToPDF: Printing failed"));
  };
  auto failed = PdfOutput(refused).bytes(a4);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Page.printToPDF: Printing failed");
}

TEST(PdfFileName, EndsInPdfOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"notes", "notes.pdf"},
      {"notes.PDF", "notes.PDF"},
      {"Notes.Pdf", "Notes.Pdf"},
      {"notes.pdf.txt", "notes.pdf.txt.pdf"},
      {"pdf", "pdf.pdf"},
      {"../up/notes", "notes.pdf"},
      {"", ".pdf"},
  };
  for (auto [name, offered] : cases) EXPECT_EQ(pdf_file_name(name), offered) << name;
}

}  // namespace
}  // namespace lumevo::print
