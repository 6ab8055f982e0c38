#include "webview/window_options.h"

#include <gtest/gtest.h>

namespace lumevo::webview {
namespace {

bool same(const WindowOptions& a, const WindowOptions& b) {
  return a.label == b.label && a.title == b.title && a.page == b.page && a.width == b.width &&
         a.height == b.height && a.min_width == b.min_width && a.min_height == b.min_height;
}

TEST(WindowOptions, TheBuiltInWindowsComeThroughJsonUnchanged) {
  for (const auto& c : {config::kMainWindow, config::kSlidesWindow}) {
    WindowOptions made = window_options(c);
    EXPECT_EQ(made.label, c.label);
    EXPECT_EQ(made.page, c.page);
    EXPECT_EQ(made.title, c.title);
    EXPECT_EQ(made.min_width, c.min_width);
    auto back = window_options_from_json(window_options_json(made));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_TRUE(same(*back, made)) << c.label;
  }
}

TEST(WindowOptions, ARecordWithOnlyALabelAndAPageTakesTheDefaults) {
  auto o = window_options_from_json({{"label", "notes"}, {"page", "notes.html"}});
  ASSERT_TRUE(o) << o.error().message;
  EXPECT_TRUE(same(*o, WindowOptions{"notes", "", "notes.html"}));
}

TEST(WindowOptions, ABadFieldIsNamed) {
  const Json good = {{"label", "a"}, {"page", "a.html"}};
  const std::pair<Json, const char*> cases[] = {
      {Json::array(), "record"},
      {{{"page", "a.html"}}, "label"},
      {{{"label", ""}, {"page", "a.html"}}, "label"},
      {{{"label", "a"}}, "page"},
      {{{"label", "a"}, {"page", 3}}, "page"},
      {{{"label", "a"}, {"page", "a.html"}, {"title", false}}, "title"},
      {{{"label", "a"}, {"page", "a.html"}, {"width", 0}}, "width"},
      {{{"label", "a"}, {"page", "a.html"}, {"height", 12.5}}, "height"},
      {{{"label", "a"}, {"page", "a.html"}, {"minWidth", -1}}, "minWidth"},
      {{{"label", "a"}, {"page", "a.html"}, {"minHeight", "680"}}, "minHeight"},
      {{{"label", "a"}, {"page", "a.html"}, {"width", 1LL << 40}}, "width"},
  };
  ASSERT_TRUE(window_options_from_json(good));
  for (const auto& [record, field] : cases) {
    auto o = window_options_from_json(record);
    ASSERT_FALSE(o) << record.dump();
    EXPECT_NE(o.error().message.find(field), std::string::npos) << o.error().message;
  }
}

}  // namespace
}  // namespace lumevo::webview
