#include "webview/page_script.h"

#include <gtest/gtest.h>

namespace lumevo::webview {
namespace {

const std::string kOrigin = "https://lumevo.localhost";

Json context(long id, const std::string& origin, bool is_default, const char* type = "default") {
  return {{"id", id}, {"origin", origin}, {"auxData", {{"isDefault", is_default}, {"type", type}}}};
}

TEST(ContextOrigins, OnlyTheMainWorldOfAnAppOriginDocumentMayInvoke) {
  ContextOrigins contexts(kOrigin);
  contexts.created(context(1, kOrigin, true));
  contexts.created(context(2, "https://example.com", true));  // a framed page
  contexts.created(context(3, kOrigin, false, "isolated"));   // a driver's world
  contexts.created(context(4, "null", false));                // a sandboxed frame
  contexts.created(context(5, "https://lumevo.localhost.evil.com", true));
  EXPECT_TRUE(contexts.may_invoke(1));
  for (long refused : {2L, 3L, 4L, 5L, 99L}) EXPECT_FALSE(contexts.may_invoke(refused)) << refused;
}

TEST(ContextOrigins, AContextGoneWithANavigationMayNoLongerInvoke) {
  ContextOrigins contexts(kOrigin);
  contexts.created(context(1, kOrigin, true));
  contexts.created(context(2, kOrigin, true));
  contexts.destroyed(1);
  EXPECT_FALSE(contexts.may_invoke(1));
  EXPECT_TRUE(contexts.may_invoke(2));
  contexts.cleared();
  EXPECT_FALSE(contexts.may_invoke(2));
  // The same id reused by a document of another origin.
  contexts.created(context(2, "https://example.com", true));
  EXPECT_FALSE(contexts.may_invoke(2));
}

TEST(PageName, NamesPicturesByPageAndPlace) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://lumevo.localhost/launch.html", "launch"},
      {"https://lumevo.localhost/index.html#/s/fbo/t2w1s2", "index-s-fbo-t2w1s2"},
      {"https://lumevo.localhost/audience.html?x=1", "audience"},
      {"https://lumevo.localhost/", "page"},
      {"about:blank", "about-blank"},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(page_name(url), name) << url;
}

}  // namespace
}  // namespace lumevo::webview
