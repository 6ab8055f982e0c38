#include "print/print_job.h"

#include <gtest/gtest.h>

namespace lumevo::print {
namespace {

Json job_record() {
  return {{"printer", "Office"}, {"copies", 2},
          {"collate", true},     {"pages", ""},
          {"color", true},       {"duplex", "none"},
          {"landscape", false},  {"paper", {{"id", 9}, {"width", 2100}, {"height", 2970}}},
          {"source", nullptr},   {"media", nullptr},
          {"quality", "normal"}};
}

PrintJob job_on(std::int64_t width, std::int64_t height) {
  PrintJob job;
  job.paper = {std::nullopt, width, height};
  return job;
}

TEST(PrintJob, PageListsAreCleanedOrRefused) {
  struct Case {
    const char* pages;
    const char* cleaned;  // nullptr: refused
  };
  const Case cases[] = {
      {"", ""},
      {"1 - 3 , 5", "1-3,5"},
      {"\t2,\u00a04\u3000-\u20036\n", "2,4-6"},  // Unicode white space of any kind
      {"+3, 007", "3,7"},
      {"4-4", "4-4"},
      {"4294967295", "4294967295"},
      {"3-1", nullptr},
      {"0", nullptr},
      {"1-0", nullptr},
      {"1-2-3", nullptr},
      {"a", nullptr},
      {"1,,2", nullptr},
      {"1,", nullptr},
      {",1", nullptr},
      {"5-", nullptr},
      {"-5", nullptr},
      {"+", nullptr},
      {"1.5", nullptr},
      {"4294967296", nullptr},
      {"\xff", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    auto cleaned = clean_page_list(c.pages);
    if (c.cleaned == nullptr) {
      EXPECT_FALSE(cleaned.has_value());
      PrintJob job = job_on(2100, 2970);
      job.pages = c.pages;
      auto converted = convert_job(job, PaperSize::Use);
      ASSERT_FALSE(converted);
      EXPECT_EQ(converted.error().message, message::kPageList);
    } else {
      ASSERT_TRUE(cleaned.has_value());
      EXPECT_EQ(*cleaned, c.cleaned);
    }
  }
}

TEST(PrintJob, CopiesAreHeldBetweenOneAndNinetyNine) {
  const std::pair<std::int64_t, int> cases[] = {{0, 1}, {-4, 1},  {1, 1},
                                                {2, 2}, {99, 99}, {250, 99}};
  for (auto [asked, used] : cases) {
    PrintJob job = job_on(2100, 2970);
    job.copies = asked;
    auto settings = convert_job(job, PaperSize::Use);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->copies, used) << asked;
  }
}

TEST(PrintJob, PaperIsUprightInInchesAndLandscapeStaysApart) {
  for (bool landscape : {false, true}) {
    for (auto [w, h] : {std::pair{2159, 2794}, std::pair{2794, 2159}}) {
      PrintJob job = job_on(w, h);
      job.landscape = landscape;
      auto settings = convert_job(job, PaperSize::Use);
      ASSERT_TRUE(settings);
      EXPECT_DOUBLE_EQ(settings->page_width, 8.5);
      EXPECT_DOUBLE_EQ(settings->page_height, 11.0);
      EXPECT_EQ(settings->landscape, landscape);
    }
  }
}

TEST(PrintJob, MissingPaperSizeIsRefused) {
  for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 2970}, std::pair{2100, -1}}) {
    auto settings = convert_job(job_on(w, h), PaperSize::Use);
    ASSERT_FALSE(settings);
    EXPECT_EQ(settings.error().message, message::kPaperMissing);
  }
  auto settings = settings_for_paper({std::nullopt, 0, 0});
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error().message, message::kPaperMissing);
}

TEST(PrintJob, SettingsTakeTheJobsChoicesOver) {
  PrintJob job = job_on(2100, 2970);
  job.collate = false;
  job.color = false;
  job.duplex = "short";
  auto settings = convert_job(job, PaperSize::PrinterDefault);
  ASSERT_TRUE(settings);
  EXPECT_FALSE(settings->collate);
  EXPECT_FALSE(settings->color);
  EXPECT_EQ(settings->sides, Sides::short_edge);
  EXPECT_EQ(settings->paper_size, PaperSize::PrinterDefault);
  EXPECT_EQ(sides_of("long"), Sides::long_edge);
  EXPECT_EQ(sides_of("none"), Sides::one_sided);
  EXPECT_EQ(sides_of("Long"), Sides::one_sided);
}

TEST(PrintJob, RecordIsReadWithEveryField) {
  auto job = read_print_job(job_record(), "print_document");
  ASSERT_TRUE(job) << job.error().message;
  EXPECT_EQ(job->printer, "Office");
  EXPECT_EQ(job->copies, 2);
  EXPECT_EQ(job->paper.id, 9);
  EXPECT_EQ(job->paper.width, 2100);
  EXPECT_FALSE(job->source.has_value());

  Json whole_as_float = job_record();
  whole_as_float["copies"] = 3.0;
  whole_as_float["source"] = 260;
  whole_as_float.erase("media");  // a field that may be null may be left out
  job = read_print_job(whole_as_float, "print_document");
  ASSERT_TRUE(job) << job.error().message;
  EXPECT_EQ(job->copies, 3);
  EXPECT_EQ(job->source, 260);
  EXPECT_FALSE(job->media.has_value());
}

TEST(PrintJob, BadRecordsAreRefusedNamingTheField) {
  struct Case {
    const char* field;
    Json value;  // null: left out
    const char* message;
  };
  const Case cases[] = {
      {"copies", nullptr,
       "The command \"print_preview\" needs the job's \"copies\" (a whole number)."},
      {"copies", 1.5,
       "For the command \"print_preview\", the job's \"copies\" must be a whole number."},
      {"pages", 5, "For the command \"print_preview\", the job's \"pages\" must be a text."},
      {"color", "yes",
       "For the command \"print_preview\", the job's \"color\" must be true or false."},
      {"source", "tray",
       "For the command \"print_preview\", the job's \"source\" must be a whole number or null."},
      {"paper", "A4", "For the command \"print_preview\", the job's \"paper\" must be a record."},
      {"paper", Json{{"id", nullptr}, {"width", 2100}},
       "The command \"print_preview\" needs the paper's \"height\" (a whole number)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Json record = job_record();
    if (c.value.is_null())
      record.erase(c.field);
    else
      record[c.field] = c.value;
    auto job = read_print_job(record, "print_preview");
    ASSERT_FALSE(job);
    EXPECT_EQ(job.error().message, c.message);
  }
}

}  // namespace
}  // namespace lumevo::print
