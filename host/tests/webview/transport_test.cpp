#include "webview/transport.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace lumevo::webview {
namespace {

using Messages = std::vector<std::string>;

struct FramingCase {
  const char* name;
  std::vector<std::string> reads;
  Messages expected;
  std::size_t left_over;
};

TEST(Framer, SplitsMessagesWhateverTheReadBoundaries) {
  const std::string nul(1, '\0');
  const FramingCase cases[] = {
      {"one whole message", {"{\"id\":1}" + nul}, {"{\"id\":1}"}, 0},
      {"several in one read",
       {"{\"a\":1}" + nul + "{\"b\":2}" + nul + "{}" + nul},
       {"{\"a\":1}", "{\"b\":2}", "{}"},
       0},
      {"one split across reads",
       {"{\"id\":", "12,\"resu", "lt\":{}}" + nul},
       {"{\"id\":12,\"result\":{}}"},
       0},
      {"a read ending mid-message", {"{\"a\":1}" + nul + "{\"b\""}, {"{\"a\":1}"}, 4},
      {"the terminator alone in a read", {"{\"a\":1}", nul}, {"{\"a\":1}"}, 0},
      {"nothing yet", {"{\"a\""}, {}, 4},
  };
  for (const auto& c : cases) {
    Framer framer;
    Messages got;
    for (const auto& r : c.reads)
      for (auto& m : framer.feed(r)) got.push_back(std::move(m));
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(framer.pending(), c.left_over) << c.name;
  }
}

TEST(PipeTransport, WritesTerminatedMessagesAndCloseWakesTheReader) {
  int to[2], from[2];
  ASSERT_EQ(pipe(to), 0);
  ASSERT_EQ(pipe(from), 0);
  auto transport = make_pipe_transport(to[1], from[0]);

  ASSERT_TRUE(
      transport->write("{\"id\":1}", std::chrono::steady_clock::now() + std::chrono::seconds(5)));
  char buffer[32] = {};
  ASSERT_EQ(read(to[0], buffer, sizeof buffer), 9);
  EXPECT_EQ(std::string(buffer, 9), std::string("{\"id\":1}\0", 9));

  ASSERT_EQ(write(from[1], "abc", 3), 3);
  auto got = transport->read();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "abc");

  std::thread closer([&] { transport->close(); });
  auto after_close = transport->read();
  closer.join();
  ASSERT_TRUE(after_close);
  EXPECT_TRUE(after_close->empty());
  EXPECT_FALSE(transport->write("{}", std::chrono::steady_clock::now() + std::chrono::seconds(5)));
  close(to[0]);
  close(from[1]);
}

// A browser that no longer reads its input: the pipe fills and stays full.
class StuckBrowserPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(to), 0);
    ASSERT_EQ(pipe(from), 0);
    transport = make_pipe_transport(to[1], from[0]);
  }
  void TearDown() override {
    transport.reset();
    close(to[0]);
    close(from[1]);
  }
  std::size_t buffered() {
    int n = 0;
    ioctl(to[0], FIONREAD, &n);
    return static_cast<std::size_t>(n);
  }

  int to[2], from[2];
  std::unique_ptr<Transport> transport;
  const std::string large = std::string(1 << 20, 'x');
};

TEST_F(StuckBrowserPipe, AWriteFailsAtItsDeadlineAndAMessageCutShortClosesTheStream) {
  auto r =
      transport->write(large, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("did not take the message in time"), std::string::npos);
  // Part of it went out; anything after it would be read as its rest.
  EXPECT_GT(buffered(), 0u);
  EXPECT_FALSE(transport->write("{}", std::chrono::steady_clock::now() + std::chrono::seconds(5)));
}

TEST_F(StuckBrowserPipe, CloseWakesAWriterThatWaitsAndDoesNotWaitForIt) {
  std::promise<Result<void>> written;
  std::thread writer([&] {
    written.set_value(
        transport->write(large, std::chrono::steady_clock::now() + std::chrono::hours(1)));
  });
  // The writer has filled the pipe and waits for room.
  while (buffered() == 0) std::this_thread::yield();
  transport->close();
  auto r = written.get_future().get();
  writer.join();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("closed"), std::string::npos) << r.error().message;
}

}  // namespace
}  // namespace lumevo::webview
