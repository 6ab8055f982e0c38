// The update commands against a local feed with releases signed by Debian's
// minisign: what check, verify and install answer for a newer, an equal, a
// broken or an unreachable feed, a release signed by another key or cut off by
// an error status, and that only a checked bundle reaches the install step.
#include "update/update_commands.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "core/base64.h"
#include "temp_dir.h"
#include "update/bundle_switch.h"
#include "update/release_signature.h"

namespace lumevo::update {
namespace {
namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool have_minisign() { return std::system("minisign -v >/dev/null 2>&1") == 0; }

// A key pair made by minisign in `dir`, named `name`.
void make_keys(const fs::path& dir, const std::string& name) {
  const std::string cmd = "minisign -G -W -p '" + (dir / (name + ".pub")).string() + "' -s '" +
                          (dir / (name + ".key")).string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Signed as the release is, the trusted comment naming the version and its
// bundle; "" leaves minisign's own comment.
std::string sign(const fs::path& dir, const std::string& key, const fs::path& file,
                 const std::string& version = "0.5.9") {
  const fs::path sig = file.string() + "." + key + "." + version + ".minisig";
  std::string cmd = "minisign -S -s '" + (dir / (key + ".key")).string() + "' -m '" +
                    file.string() + "' -x '" + sig.string() + "'";
  if (!version.empty())
    cmd += " -t 'lumevo " + version + " lumevo-" + version + "-linux-x86_64.tar.gz'";
  cmd += " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return slurp(sig);
}

class UpdateCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!have_minisign()) return;
    keys_ = new testing::TempDir("lumevo-update-keys");
    make_keys(keys_->path(), "ours");
    make_keys(keys_->path(), "theirs");
    release_ = new std::string();
    for (int i = 0; release_->size() < 600 * 1024; ++i)
      *release_ += "lumevo 0.5.9 block " + std::to_string(i) + "\n";
    std::ofstream(keys_->path() / "release.tar.gz", std::ios::binary) << *release_;
    good_sig_ = new std::string(sign(keys_->path(), "ours", keys_->path() / "release.tar.gz"));
    other_sig_ = new std::string(sign(keys_->path(), "theirs", keys_->path() / "release.tar.gz"));
    // A genuine older release: the project's key, its own version.
    older_ = new std::string();
    for (int i = 0; older_->size() < 300 * 1024; ++i)
      *older_ += "lumevo 0.5.7 block " + std::to_string(i) + "\n";
    std::ofstream(keys_->path() / "older.tar.gz", std::ios::binary) << *older_;
    older_sig_ = new std::string(sign(keys_->path(), "ours", keys_->path() / "older.tar.gz", "0.5.7"));
    unnamed_sig_ = new std::string(sign(keys_->path(), "ours", keys_->path() / "release.tar.gz", ""));
  }
  static void TearDownTestSuite() {
    delete keys_;
    delete release_;
    delete good_sig_;
    delete other_sig_;
    delete older_;
    delete older_sig_;
    delete unnamed_sig_;
  }

  void SetUp() override {
    if (!have_minisign()) GTEST_SKIP() << "minisign is not installed";
    server_.Get("/updates/lumevo/latest.json",
                [this](const httplib::Request&, httplib::Response& res) {
                  std::lock_guard lock(mutex_);
                  res.set_content(feed_, "application/json");
                });
    server_.Get("/updates/lumevo/lumevo-0.5.9.tar.gz",
                [](const httplib::Request&, httplib::Response& res) {
                  res.set_content(*release_, "application/octet-stream");
                });
    // The same release, a few kilobytes at a time.
    server_.Get("/updates/lumevo/slow.tar.gz",
                [](const httplib::Request&, httplib::Response& res) {
                  res.set_content_provider(
                      release_->size(), "application/octet-stream",
                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        return sink.write(release_->data() + offset,
                                          std::min<std::size_t>(4096, release_->size() - offset));
                      });
                });
    server_.Get("/updates/lumevo/older.tar.gz",
                [](const httplib::Request&, httplib::Response& res) {
                  res.set_content(*older_, "application/octet-stream");
                });
    server_.Get("/updates/lumevo/gone.tar.gz",
                [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();

    // A per-user bundle of 0.5.8 in a home of its own.
    root_ = home_.path() / ".local" / "lib" / "lumevo";
    fs::create_directories(root_ / "0.5.8" / "bin");
    std::ofstream(root_ / "0.5.8" / "bin" / "lumevo") << "#!/bin/sh\n";
    std::ofstream(root_ / "0.5.8" / "VERSION") << "0.5.8\n";
    fs::create_directory_symlink("0.5.8", root_ / "current");

    settings_.feed_address = base() + "/updates/lumevo/latest.json";
    settings_.public_key = slurp(keys_->path() / "ours.pub");
    settings_.installation = installation_of(root_ / "0.5.8" / "bin" / "lumevo");
    settings_.current_version = running_version(settings_.installation);
    settings_.download_dir = root_;
    publish("0.5.9", "lumevo-0.5.9.tar.gz", *good_sig_);
  }
  void TearDown() override {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void publish(const std::string& version, const std::string& file, const std::string& sig,
               const std::string& notes = "Faster printing.") {
    nlohmann::json feed = {
        {"version", version},
        {"notes", notes},
        {"platforms",
         {{"linux-x86_64", {{"url", base() + "/updates/lumevo/" + file}, {"signature", sig}}}}}};
    std::lock_guard lock(mutex_);
    feed_ = feed.dump();
  }
  void publish_raw(std::string body) {
    std::lock_guard lock(mutex_);
    feed_ = std::move(body);
  }

  // The commands as Lumevo registers them, with the install steps recorded.
  OrderedJson call(const char* name) {
    if (!updater_) {
      updater_ = std::make_shared<Updater>(settings_);
      InstallSteps steps;
      steps.install = [this](const Installation&, const fs::path& archive,
                             const std::string& version) -> Result<void> {
        installed_ = slurp(archive);
        installed_version_ = version;
        if (on_install_) on_install_();
        return install_result_;
      };
      steps.hand_over = [this](const ReleaseRef& fresh, const std::string& old) -> Result<void> {
        handed_over_ = fresh.version + " after " + old;
        return {};
      };
      steps.quit = [this] {
        ++quits_;
        stop_.request_stop();
      };
      steps.stop = stop_.get_token();
      add_update_commands(table_, updater_, std::move(steps));
    }
    auto answer = table_.find(name)->fn(Json::object());
    EXPECT_TRUE(answer) << name;
    return *answer;
  }
  bool download_left() const {
    for (const auto& entry : fs::directory_iterator(root_))
      if (entry.path().filename().string().rfind(".download-", 0) == 0) return true;
    return false;
  }

  static testing::TempDir* keys_;
  static std::string* release_;
  static std::string* good_sig_;
  static std::string* other_sig_;
  static std::string* older_;
  static std::string* older_sig_;
  static std::string* unnamed_sig_;

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::string feed_;
  testing::TempDir home_{"lumevo-update-home"};
  fs::path root_;
  UpdaterSettings settings_;
  std::shared_ptr<Updater> updater_;
  CommandTable table_;
  std::stop_source stop_;
  std::string installed_;
  std::string installed_version_;
  std::function<void()> on_install_;
  Result<void> install_result_;
  std::string handed_over_;
  int quits_ = 0;
};

testing::TempDir* UpdateCommands::keys_ = nullptr;
std::string* UpdateCommands::release_ = nullptr;
std::string* UpdateCommands::good_sig_ = nullptr;
std::string* UpdateCommands::other_sig_ = nullptr;
std::string* UpdateCommands::older_ = nullptr;
std::string* UpdateCommands::older_sig_ = nullptr;
std::string* UpdateCommands::unnamed_sig_ = nullptr;

TEST_F(UpdateCommands, CheckOffersOnlyANewerVersion) {
  EXPECT_EQ(call("app_update_check").dump(),
            R"({"available":true,"version":"0.5.9","current":"0.5.8","notes":"Faster printing."})");
  struct Case {
    const char* version;
    const char* answer;
  };
  const Case cases[] = {
      {"0.5.8", R"({"available":false})"},
      {"0.5.7", R"({"available":false})"},
      {"0.5.9-beta.1",
       R"({"available":true,"version":"0.5.9-beta.1","current":"0.5.8","notes":""})"},
      {"0.6.0", R"({"available":true,"version":"0.6.0","current":"0.5.8","notes":""})"},
  };
  for (const auto& c : cases) {
    publish(c.version, "lumevo-0.5.9.tar.gz", *good_sig_, "");
    EXPECT_EQ(call("app_update_check").dump(), c.answer) << c.version;
  }
}

TEST_F(UpdateCommands, CheckTellsAFeedItCannotReadFromASetUpFault) {
  publish_raw("<html>maintenance</html>");
  EXPECT_EQ(
      call("app_update_check").dump(),
      R"({"available":false,"offline":true,"error":"The Lumevo server sent an answer the app did not understand."})");
  publish_raw(R"({"version":"0.5.9","platforms":{"linux-x86_64":{"url":"x"}}})");
  EXPECT_EQ(call("app_update_check")["error"],
            "the `signature` field was not set on the updater response");

  settings_.feed_address = "http://127.0.0.1:9/updates/lumevo/latest.json";
  updater_.reset();
  table_ = CommandTable();
  auto unreachable = call("app_update_check");
  EXPECT_EQ(unreachable["available"], false);
  EXPECT_EQ(unreachable["offline"], true);

  settings_.feed_address = "http://updates.example.com/latest.json";
  updater_.reset();
  table_ = CommandTable();
  auto plain = call("app_update_check");
  EXPECT_FALSE(plain.contains("offline")) << "plain http elsewhere is refused, not offline";

  settings_.feed_address = base() + "/updates/lumevo/latest.json";
  settings_.public_key = "not a key";
  updater_.reset();
  table_ = CommandTable();
  auto keyless = call("app_update_check");
  EXPECT_EQ(keyless["available"], false);
  EXPECT_FALSE(keyless.contains("offline"));
  EXPECT_TRUE(keyless.contains("error"));
}

TEST_F(UpdateCommands, AReleasePutBackBlocksOnlyItself) {
  record_refused(root_, ReleaseRef{"0.5.9", release_id(*good_sig_)});
  EXPECT_EQ(call("app_update_check").dump(), R"({"available":false})");
  EXPECT_EQ(call("app_update_install")["error"], "Lumevo is already up to date.");
  // The same version signed over other bytes is another release.
  publish("0.5.9", "lumevo-0.5.9.tar.gz", *other_sig_);
  EXPECT_EQ(call("app_update_check")["version"], "0.5.9");
  // So is any other version, newer or older than the one put back.
  record_refused(root_, ReleaseRef{"0.6.0", release_id(*good_sig_)});
  publish("0.5.10", "lumevo-0.5.9.tar.gz", *good_sig_);
  EXPECT_EQ(call("app_update_check")["version"], "0.5.10");
}

TEST_F(UpdateCommands, AGenuineReleaseOfferedUnderAnotherVersionIsRefusedAndKeepsNothingAway) {
  struct Case {
    const char* what;
    const std::string* signature;
    std::string error;
  };
  const Case cases[] = {
      {"older release as 0.5.9", older_sig_,
       "The update offered as version 0.5.9 is signed as 0.5.7 "
       "(lumevo-0.5.7-linux-x86_64.tar.gz), so it is not installed."},
      {"no version in the signature", unnamed_sig_,
       "The update's signature does not say which version it is for, so version 0.5.9 is not "
       "installed."},
  };
  for (const auto& c : cases) {
    publish("0.5.9", c.signature == older_sig_ ? "older.tar.gz" : "lumevo-0.5.9.tar.gz",
            *c.signature);
    EXPECT_EQ(call("app_update_install").dump(),
              OrderedJson({{"ok", false}, {"error", c.error}}).dump())
        << c.what;
    EXPECT_EQ(call("app_update_progress").dump(), R"({"done":0,"total":0})")
        << c.what << ": nothing is downloaded";
    EXPECT_EQ(installed_, "") << c.what;
    EXPECT_FALSE(download_left()) << c.what;
    EXPECT_EQ(call("app_update_check").dump(), R"({"available":false})")
        << c.what << ": the refused release is not offered again";
  }
  // The real 0.5.9 is offered and installs.
  publish("0.5.9", "lumevo-0.5.9.tar.gz", *good_sig_);
  EXPECT_EQ(call("app_update_check")["version"], "0.5.9");
  call("app_update_install");
  EXPECT_EQ(installed_, *release_);
  EXPECT_EQ(installed_version_, "0.5.9");
  EXPECT_EQ(handed_over_, "0.5.9 after 0.5.8");
}

TEST_F(UpdateCommands, InstallHandsACheckedBundleOverAndEndsLumevo) {
  auto answer = call("app_update_install");
  EXPECT_EQ(installed_, *release_);
  EXPECT_EQ(handed_over_, "0.5.9 after 0.5.8");
  EXPECT_EQ(quits_, 1);
  // Lumevo had ended: what it answered goes nowhere.
  EXPECT_EQ(answer["ok"], false);
  EXPECT_FALSE(download_left());
  EXPECT_EQ(call("app_update_progress").dump(), R"({"done":)" + std::to_string(release_->size()) +
                                                    R"(,"total":)" +
                                                    std::to_string(release_->size()) + "}");
}

TEST_F(UpdateCommands, ClosingLumevoDuringTheDownloadInstallsAndHandsOverNothing) {
  publish("0.5.9", "slow.tar.gz", *good_sig_);
  call("app_update_progress");  // the updater, whose progress the closer watches
  std::jthread closer([this] {
    while (updater_->progress().get().done == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop_.request_stop();
  });
  EXPECT_EQ(call("app_update_install").dump(),
            OrderedJson({{"ok", false}, {"error", kStoppedForClosing}}).dump());
  EXPECT_EQ(installed_, "");
  EXPECT_EQ(handed_over_, "");
  EXPECT_EQ(quits_, 0);
  EXPECT_FALSE(download_left());
}

TEST_F(UpdateCommands, ClosingLumevoWhileInstallingPutsTheRunningVersionBack) {
  // install.sh switched `current` when Lumevo began to close.
  on_install_ = [this] {
    fs::create_directories(root_ / "0.5.9" / "bin");
    ASSERT_TRUE(switch_link(root_, "current", "0.5.9"));
    stop_.request_stop();
  };
  EXPECT_EQ(call("app_update_install")["error"], kStoppedForClosing);
  EXPECT_EQ(installed_, *release_);
  EXPECT_EQ(handed_over_, "");
  EXPECT_EQ(quits_, 0);
  EXPECT_EQ(link_version(root_, "current"), "0.5.8");
}

TEST_F(UpdateCommands, InstallRefusesWhatIsNotACheckedNewerBundle) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string error;
    bool offline;
  };
  const std::vector<Case> cases = {
      {"same version", [this] { publish("0.5.8", "lumevo-0.5.9.tar.gz", *good_sig_); },
       "Lumevo is already up to date.", false},
      {"another key", [this] { publish("0.5.9", "lumevo-0.5.9.tar.gz", *other_sig_); },
       "The update was signed with another key than the one this Lumevo trusts.", false},
      {"error status", [this] { publish("0.5.9", "gone.tar.gz", *good_sig_); },
       "Download request failed with status: 404", false},
      {"feed not JSON", [this] { publish_raw("{"); },
       "The Lumevo server sent an answer the app did not understand.", true},
      {"install.sh refusal",
       [this] {
         publish("0.5.9", "lumevo-0.5.9.tar.gz", *good_sig_);
         install_result_ = make_error(
             "The update could not be installed: the bundle holds a "
             "link out of its folder: x -> ../../y");
       },
       "The update could not be installed: the bundle holds a link out of its folder: x -> "
       "../../y",
       false},
  };
  for (const auto& c : cases) {
    c.arrange();
    installed_.clear();
    auto answer = call("app_update_install");
    EXPECT_EQ(answer["ok"], false) << c.what;
    EXPECT_EQ(answer["error"], c.error) << c.what;
    EXPECT_EQ(answer.contains("offline"), c.offline) << c.what;
    EXPECT_EQ(handed_over_, "") << c.what;
    EXPECT_EQ(quits_, 0) << c.what;
    EXPECT_FALSE(download_left()) << c.what;
    if (c.what != std::string("install.sh refusal")) {
      EXPECT_EQ(installed_, "") << c.what;
    }
  }
  EXPECT_EQ(link_version(root_, "current"), "0.5.8");
}

TEST_F(UpdateCommands, ADebIsOfferedButLeftToTheSystemsSoftwareTool) {
  settings_.installation = Installation{InstallKind::Deb, {}, {}};
  auto check = call("app_update_check");
  EXPECT_EQ(check["available"], true);
  auto answer = call("app_update_install");
  EXPECT_EQ(answer["error"],
            "Lumevo 0.5.9 is ready: this computer's software tool installs it with the system's "
            "other updates.");
  EXPECT_EQ(call("app_update_progress").dump(), R"({"done":0,"total":0})") << "nothing downloaded";
  EXPECT_EQ(quits_, 0);
}

TEST_F(UpdateCommands, VerifyDownloadsAndChecksWithoutInstalling) {
  auto answer = call("app_update_verify");
  EXPECT_EQ(answer.dump(),
            R"({"ok":true,"version":"0.5.9","bytes":)" + std::to_string(release_->size()) + "}");
  EXPECT_EQ(installed_, "");
  EXPECT_FALSE(download_left());
  publish("0.5.9", "lumevo-0.5.9.tar.gz", *other_sig_);
  EXPECT_EQ(call("app_update_verify")["ok"], false);
  publish("0.5.8", "lumevo-0.5.9.tar.gz", *good_sig_);
  EXPECT_EQ(call("app_update_verify").dump(), R"({"ok":false,"error":"No newer version."})");
}

TEST_F(UpdateCommands, TheBuiltInKeyIsAMinisignKeyAndTheFeedIsHttps) {
  EXPECT_EQ(builtin_public_key().size(), 152u);
  settings_.public_key = std::string(builtin_public_key());
  updater_.reset();
  EXPECT_EQ(call("app_update_check")["available"], true) << "the key reads; only the feed's "
                                                            "signature would not match it";
  EXPECT_TRUE(check_address(builtin_feed_address()));
  EXPECT_EQ(builtin_feed_address().substr(0, 8), "https://");
  EXPECT_NE(builtin_feed_address().find("/updates/lumevo/latest.json"), std::string_view::npos);
}

}  // namespace
}  // namespace lumevo::update
