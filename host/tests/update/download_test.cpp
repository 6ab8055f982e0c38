// Release downloads against a small local server with faults made on purpose:
// a whole file, one without a length, an error status, one cut short, one
// larger than allowed, and addresses refused before any request.
#include "update/download.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "temp_dir.h"

namespace lumevo::update {
namespace {

std::string release_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
  return bytes;
}

class ReleaseDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    release_ = release_bytes(3 * 1024 * 1024 + 17);
    server_.Get("/whole.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(release_, "application/octet-stream");
    });
    // No Content-Length: sent chunked.
    server_.Get("/unsized.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider(
          "application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= release_.size()) {
              sink.done();
              return true;
            }
            const std::size_t n = std::min<std::size_t>(64 * 1024, release_.size() - offset);
            return sink.write(release_.data() + offset, n);
          });
    });
    server_.Get("/missing.tar.gz", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>Not here</html>", "text/html");
    });
    // Says its full length, sends half, then closes.
    server_.Get("/cut.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(release_.size(), "application/octet-stream",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset >= release_.size() / 2) return false;
                                 return sink.write(release_.data() + offset, release_.size() / 2);
                               });
    });
    // A school's slow link: its full length, a few kilobytes at a time.
    server_.Get("/slow.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(release_.size(), "application/octet-stream",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                 const std::size_t n =
                                     std::min<std::size_t>(4096, release_.size() - offset);
                                 return sink.write(release_.data() + offset, n);
                               });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  void TearDown() override {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string slurp(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string release_;
  testing::TempDir dir_{"lumevo-download"};
  DownloadProgress progress_;
};

TEST_F(ReleaseDownload, AWholeFileArrivesWithItsProgress) {
  const auto file = dir_.path() / "whole.tar.gz";
  const auto got = download_to_file(url("/whole.tar.gz"), file, progress_);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, release_.size());
  EXPECT_EQ(slurp(file), release_);
  EXPECT_EQ(progress_.get().done, release_.size());
  EXPECT_EQ(progress_.get().total, release_.size());
}

TEST_F(ReleaseDownload, WithoutALengthTheTotalStaysZero) {
  const auto file = dir_.path() / "unsized.tar.gz";
  const auto got = download_to_file(url("/unsized.tar.gz"), file, progress_);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(slurp(file), release_);
  EXPECT_EQ(progress_.get().done, release_.size());
  EXPECT_EQ(progress_.get().total, 0u);
}

TEST_F(ReleaseDownload, ClosingLumevoEndsADownloadUnderWayAndLeavesNoFile) {
  const auto file = dir_.path() / "slow.tar.gz";
  std::stop_source closing;
  std::jthread closer([&] {
    while (progress_.get().done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    closing.request_stop();
  });
  const auto got =
      download_to_file(url("/slow.tar.gz"), file, progress_, {}, closing.get_token());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, kStoppedForClosing);
  EXPECT_LT(progress_.get().done, release_.size());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ReleaseDownload, EachFaultFailsAndLeavesNoFile) {
  struct Case {
    const char* path;
    std::uint64_t max_bytes;
    const char* error;
  };
  const Case cases[] = {
      {"/missing.tar.gz", 1u << 30, "Download request failed with status: 404"},
      {"/cut.tar.gz", 1u << 30, "The update's download was cut short."},
      {"/whole.tar.gz", 1024 * 1024, "The update's download is larger than it should be."},
      {"/unsized.tar.gz", 1024 * 1024, "The update's download is larger than it should be."},
  };
  for (const Case& c : cases) {
    const auto file = dir_.path() / "fault.tar.gz";
    DownloadOptions options;
    options.max_bytes = c.max_bytes;
    const auto got = download_to_file(url(c.path), file, progress_, options);
    ASSERT_FALSE(got) << c.path;
    EXPECT_EQ(got.error().message, c.error) << c.path;
    EXPECT_FALSE(std::filesystem::exists(file)) << c.path;
  }
}

TEST_F(ReleaseDownload, RefusedAddressesAndAnExistingFileAreNotRequested) {
  std::atomic<int> requests{0};
  server_.set_logger([&](const httplib::Request&, const httplib::Response&) { ++requests; });
  const auto file = dir_.path() / "x.tar.gz";
  EXPECT_FALSE(download_to_file("http://lumevo.example/a.tar.gz", file, progress_));
  EXPECT_FALSE(download_to_file("file:///etc/passwd", file, progress_));
  { std::ofstream(dir_.path() / "kept.tar.gz") << "kept"; }
  const auto over = download_to_file(url("/whole.tar.gz"), dir_.path() / "kept.tar.gz", progress_);
  EXPECT_FALSE(over);
  EXPECT_EQ(slurp(dir_.path() / "kept.tar.gz"), "kept");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(requests.load(), 0);
}

}  // namespace
}  // namespace lumevo::update
