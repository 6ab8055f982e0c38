// The feed as the updater reads it: version order with no downgrades, the
// feed's shapes and faults, placeholders, and which addresses are taken.
#include "update/feed.h"

#include <gtest/gtest.h>

#include <string>

namespace lumevo::update {
namespace {

TEST(SemanticVersions, OrderAsSemverSays) {
  // Each is lower than the next.
  const char* const ascending[] = {
      "0.5.8-alpha", "0.5.8-alpha.1", "0.5.8-alpha.beta",
      "0.5.8-beta",  "0.5.8-beta.2",  "0.5.8-beta.11",
      "0.5.8-rc.1",  "0.5.8",         "0.5.9",
      "0.5.10",      "0.6.0",         "1.0.0",
      "10.0.0",
  };
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto low = parse_semver(ascending[i]);
    const auto high = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(low && high) << ascending[i] << " " << ascending[i + 1];
    EXPECT_LT(compare(*low, *high), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compare(*high, *low), 0) << ascending[i + 1] << " > " << ascending[i];
  }
  EXPECT_EQ(compare(*parse_semver("0.5.9+build.7"), *parse_semver("0.5.9")), 0);
}

TEST(SemanticVersions, RefusesWhatIsNotOne) {
  for (const char* bad : {"", "0.5", "0.5.8.1", "v0.5.9", "0.5.x", "00.5.9", "0.05.9", "0.5.9-",
                          "0.5.9-beta..1", "0.5.9-01", "0.5.9+", "0.5.9-be ta", "-1.0.0", "1.0.0 ",
                          "99999999999999999999.0.0", "0.5.9-../x"}) {
    EXPECT_FALSE(parse_semver(bad)) << '"' << bad << '"';
  }
}

TEST(UpdateFeed, ReadsThePlatformEntryOrTheTopLevel) {
  const auto per_platform = parse_feed(R"({
    "version": "0.5.9", "notes": "Faster printing.", "pub_date": "2026-12-15T10:00:00Z",
    "platforms": {
      "windows-x86_64": {"url": "https://x/win.exe", "signature": "win"},
      "linux-x86_64": {"url": "https://x/lumevo-0.5.9-linux-x86_64.tar.gz", "signature": "sig"}
    }})");
  ASSERT_TRUE(per_platform) << per_platform.error().message;
  EXPECT_EQ(per_platform->version, "0.5.9");
  EXPECT_EQ(per_platform->notes, "Faster printing.");
  EXPECT_EQ(per_platform->pub_date, "2026-12-15T10:00:00Z");
  EXPECT_EQ(per_platform->url, "https://x/lumevo-0.5.9-linux-x86_64.tar.gz");
  EXPECT_EQ(per_platform->signature, "sig");

  const auto top = parse_feed(R"({"version":"0.5.9","url":"https://x/a.tar.gz","signature":"s"})");
  ASSERT_TRUE(top) << top.error().message;
  EXPECT_EQ(top->url, "https://x/a.tar.gz");
  EXPECT_EQ(top->notes, "");
}

TEST(UpdateFeed, EachFaultSaysWhat) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {"<html>Not found</html>", "The Lumevo server sent an answer the app did not understand."},
      {"", "The Lumevo server sent an answer the app did not understand."},
      {R"(["0.5.9"])", "The Lumevo server sent an answer the app did not understand."},
      {R"({"url":"https://x/a","signature":"s"})",
       "The Lumevo server sent an answer the app did not understand."},
      {R"({"version":59,"url":"https://x/a","signature":"s"})",
       "The Lumevo server sent an answer the app did not understand."},
      {R"({"version":"latest","url":"https://x/a","signature":"s"})",
       "The update's version \"latest\" is not a version number."},
      {R"({"version":"0.5.9","url":"https://x/a"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version":"0.5.9","signature":"s"})",
       "the `url` field was not set on the updater response"},
      {R"({"version":"0.5.9","platforms":{"linux-x86_64":{"signature":"s"}}})",
       "the `url` field was not set on the updater response"},
      {R"({"version":"0.5.9","platforms":{"linux-x86_64":{"url":"https://x/a"}}})",
       "the `signature` field was not set on the updater response"},
      {R"({"version":"0.5.9","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
       "The update is not made for this computer (linux-x86_64)."},
      {R"({"version":"0.5.9","platforms":[]})",
       "The Lumevo server sent an answer the app did not understand."},
  };
  for (const Case& c : cases) {
    const auto feed = parse_feed(c.body);
    ASSERT_FALSE(feed) << c.body;
    EXPECT_EQ(feed.error().message, c.error) << c.body;
  }
}

TEST(UpdateFeed, OnlyANewerVersionIsAnUpdate) {
  Release feed{"0.5.9", "", "", "https://x/a", "s"};
  struct Case {
    const char* current;
    bool update;
  };
  const Case cases[] = {
      {"0.5.8", true}, {"0.5.9-rc.1", true}, {"0.5.9", false}, {"0.5.10", false}, {"1.0.0", false},
  };
  for (const Case& c : cases) {
    const auto newer = newer_release(feed, c.current);
    ASSERT_TRUE(newer) << c.current;
    EXPECT_EQ(newer->has_value(), c.update) << c.current;
  }
  EXPECT_FALSE(newer_release(feed, "dev"));
}

TEST(UpdateFeed, FillsPlaceholdersPlainAndPercentEncoded) {
  Placeholders values;
  values.current_version = "0.5.8";
  values.bundle_type = "tar.gz";
  EXPECT_EQ(fill_placeholders("https://x/updates/{{target}}-{{arch}}/{{current_version}}/"
                              "latest.json?kind={{bundle_type}}",
                              values),
            "https://x/updates/linux-x86_64/0.5.8/latest.json?kind=tar.gz");
  EXPECT_EQ(fill_placeholders("https://x/%7B%7Btarget%7D%7D/%7b%7bcurrent_version%7d%7d/a", values),
            "https://x/linux/0.5.8/a");
  EXPECT_EQ(fill_placeholders("https://x/updates/lumevo/latest.json", values),
            "https://x/updates/lumevo/latest.json");
  EXPECT_EQ(fill_placeholders("https://x/{{unknown}}/{{arch}}", values),
            "https://x/{{unknown}}/x86_64");
}

TEST(UpdateAddresses, HttpsAnywhereAndPlainHttpOnlyToThisComputer) {
  struct Case {
    const char* address;
    bool taken;
  };
  const Case cases[] = {
      {"https://lumevo.example/updates/lumevo/latest.json", true},
      {"HTTPS://lumevo.example/a", true},
      {"http://127.0.0.1:8080/updates/lumevo/latest.json", true},
      {"http://127.3.4.5/a", true},
      {"http://localhost:9/a", true},
      {"http://[::1]:9/a", true},
      {"http://lumevo.example/a", false},
      {"http://127.0.0.1.evil.example/a", false},
      {"http://127.0.0.1@evil.example/a", false},
      {"http://evil.example#@127.0.0.1/", false},
      {"http://localhost.evil.example/a", false},
      {"http://[::2]/a", false},
      {"http://128.0.0.1/a", false},
      {"ftp://127.0.0.1/a", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(bool(check_address(c.address)), c.taken) << c.address;
}

}  // namespace
}  // namespace lumevo::update
