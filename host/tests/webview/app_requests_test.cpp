#include "webview/app_requests.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/base64.h"

namespace lumevo::webview {
namespace {

const std::string kOrigin = "https://lumevo.localhost";

Json paused(const std::string& method, const std::string& url) {
  return {{"requestId", "job-1"},
          {"request", {{"method", method}, {"url", url}, {"headers", {{"Range", "bytes=0-9"}}}}}};
}

TEST(AppRequests, OnlyReadsOfTheAppOriginComeToTheHost) {
  struct Case {
    const char* method;
    std::string url;
    const char* path;  // nullptr: refused
  };
  const Case cases[] = {
      {"GET", kOrigin + "/launch.html", "/launch.html"},
      {"HEAD", kOrigin + "/img/logo.png?v=2#top", "/img/logo.png"},
      {"GET", kOrigin, "/"},
      {"GET", kOrigin + "?x=1", "/"},
      {"GET", kOrigin + "/caf%C3%A9.png", "/caf%C3%A9.png"},
      {"POST", kOrigin + "/launch.html", nullptr},
      {"GET", "https://lumevo.localhost.example.com/launch.html", nullptr},
      {"GET", "https://lumevo.localhost:8443/launch.html", nullptr},
      {"GET", "http://lumevo.localhost/launch.html", nullptr},
      {"GET", "http://127.0.0.1:8080/", nullptr},
  };
  for (const auto& c : cases) {
    auto request = app_request(paused(c.method, c.url), kOrigin);
    if (c.path == nullptr) {
      EXPECT_FALSE(request) << c.method << " " << c.url;
      continue;
    }
    ASSERT_TRUE(request) << c.method << " " << c.url;
    EXPECT_EQ(request->path, c.path) << c.url;
    EXPECT_EQ(request->url, c.url);
    ASSERT_EQ(request->headers.size(), 1u);
    EXPECT_EQ(request->headers[0], (std::pair<std::string, std::string>{"Range", "bytes=0-9"}));
  }
}

TEST(AppRequests, AHandlerThatThrowsOrAnswersTooMuchGivesA500) {
  Request request{kOrigin + "/big", "/big", {}};
  const std::pair<RequestHandler, int> cases[] = {
      {[](const Request&) -> Response { throw std::runtime_error("disk gone"); }, 500},
      {[](const Request&) {
         return Response{200, "video/mp4", {}, std::string(kLargestBody + 1, 'v')};
       },
       500},
      {[](const Request&) {
         return Response{206, "video/mp4", {}, std::string(kLargestBody, 'v')};
       },
       206},
      {nullptr, 404},
  };
  for (const auto& [handler, status] : cases) {
    Response response = answer(handler, request);
    EXPECT_EQ(response.status, status);
    EXPECT_LE(response.body.size(), kLargestBody);
  }
}

TEST(AppRequests, AnswersAreNeverCachedUnlessTheHandlerSaysHowAndAHeadHasNoBody) {
  auto header_values = [](const Json& fulfil, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& h : fulfil["responseHeaders"])
      if (h["name"] == name) values.push_back(h["value"]);
    return values;
  };
  Response page{200, "text/html", {{"X-Content-Type-Options", "nosniff"}}, "<!doctype html>"};
  Json get = fulfil_params("job-1", "GET", page);
  EXPECT_EQ(get["requestId"], "job-1");
  EXPECT_EQ(get["responseCode"], 200);
  EXPECT_EQ(base64_decode(get["body"].get<std::string>()), "<!doctype html>");
  EXPECT_EQ(header_values(get, "Content-Type"), std::vector<std::string>{"text/html"});
  EXPECT_EQ(header_values(get, "Cache-Control"), std::vector<std::string>{"no-cache"});
  EXPECT_EQ(header_values(get, "X-Content-Type-Options"), std::vector<std::string>{"nosniff"});

  Response kept{200, "image/png", {{"cache-control", "max-age=60"}}, "png"};
  Json own = fulfil_params("job-2", "GET", kept);
  EXPECT_TRUE(header_values(own, "Cache-Control").empty());
  EXPECT_EQ(header_values(own, "cache-control"), std::vector<std::string>{"max-age=60"});

  EXPECT_FALSE(fulfil_params("job-3", "HEAD", page).contains("body"));
}

}  // namespace
}  // namespace lumevo::webview
