#include "webview/devtools_connection.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>

namespace lumevo::webview {
namespace {

using namespace std::chrono_literals;

// A browser played by the test: what the connection writes is kept, what the
// test pushes is read.
class FakeTransport final : public Transport {
 public:
  Result<std::string> read() override {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return !incoming_.empty() || closed_; });
    if (incoming_.empty()) return std::string();
    std::string bytes = std::move(incoming_.front());
    incoming_.pop_front();
    return bytes;
  }
  Result<void> write(std::string_view message, Deadline deadline) override {
    std::unique_lock lock(mutex_);
    deadlines_.push_back(deadline);
    // A browser that has stopped reading: nothing is taken before the deadline.
    if (std::exchange(stalled_, false)) {
      wake_.wait_until(lock, deadline, [&] { return closed_; });
      return make_error("write to the browser: the browser did not take the message in time");
    }
    if (closed_) return make_error("closed");
    written_.push_back(Json::parse(message));
    wake_.notify_all();
    return {};
  }
  void close() override {
    std::lock_guard lock(mutex_);
    closed_ = true;
    wake_.notify_all();
  }

  void push(std::string bytes) {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(bytes));
    wake_.notify_all();
  }
  // The next write finds a browser that has stopped reading.
  void stall() {
    std::lock_guard lock(mutex_);
    stalled_ = true;
  }
  std::vector<Deadline> deadlines() {
    std::lock_guard lock(mutex_);
    return deadlines_;
  }
  Json written(std::size_t index) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, 5s, [&] { return written_.size() > index; });
    return written_.size() > index ? written_[index] : Json();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> incoming_;
  std::vector<Json> written_;
  std::vector<Deadline> deadlines_;
  bool closed_ = false;
  bool stalled_ = false;
};

std::string framed(const Json& message) { return message.dump() + std::string(1, '\0'); }

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto t = std::make_unique<FakeTransport>();
    browser = t.get();
    connection = std::make_unique<Connection>(
        std::move(t),
        [this](Event e) {
          if (e.method == "Test.throwInSink") throw std::runtime_error("the sink tripped");
          std::lock_guard lock(mutex);
          events.push_back(std::move(e));
          changed.notify_all();
        },
        [this] { closed_seen.set_value(); });
    connection->start();
  }
  void TearDown() override { connection.reset(); }

  std::vector<Event> wait_events(std::size_t n) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 5s, [&] { return events.size() >= n; });
    return events;
  }

  FakeTransport* browser = nullptr;
  std::unique_ptr<Connection> connection;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Event> events;
  std::promise<void> closed_seen;
};

TEST_F(ConnectionTest, AnswersReachTheirCallsByIdInWhateverOrderTheyCome) {
  auto first = std::async(std::launch::async, [&] { return connection->call("A.one", {}, "s1"); });
  Json sent_first = browser->written(0);
  auto second = std::async(std::launch::async, [&] { return connection->call("B.two"); });
  Json sent_second = browser->written(1);
  EXPECT_EQ(sent_first["method"], "A.one");
  EXPECT_EQ(sent_first["sessionId"], "s1");
  EXPECT_FALSE(sent_second.contains("sessionId"));

  // The second answer comes first, and both arrive in a single read.
  browser->push(
      framed({{"id", sent_second["id"]}, {"result", {{"n", 2}}}}) +
      framed({{"id", sent_first["id"]}, {"error", {{"code", -32000}, {"message", "No target"}}}}));
  auto two = second.get();
  ASSERT_TRUE(two);
  EXPECT_EQ((*two)["n"], 2);
  auto one = first.get();
  ASSERT_FALSE(one);
  EXPECT_EQ(one.error().message, "A.one: No target");
}

TEST_F(ConnectionTest, MalformedMessagesAreSkippedAndEventsKeepTheirSession) {
  browser->push(std::string("not json") + '\0' + framed({{"no", "method"}}) +
                framed(Json::array()));
  browser->push(
      framed({{"method", "Page.loadEventFired"}, {"sessionId", "S"}, {"params", {{"t", 1}}}}));
  browser->push(framed({{"method", "Target.targetDestroyed"}, {"params", {{"targetId", "T"}}}}));
  auto got = wait_events(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].session, "S");
  EXPECT_EQ(got[0].method, "Page.loadEventFired");
  EXPECT_EQ(got[0].params["t"], 1);
  EXPECT_EQ(got[1].session, "");
  EXPECT_EQ(got[1].params["targetId"], "T");
}

TEST_F(ConnectionTest, AnOddErrorOrASinkThatThrowsIsSkippedAndTheConnectionKeepsWorking) {
  auto odd = std::async(std::launch::async, [&] { return connection->call("A.one"); });
  browser->push(framed({{"id", browser->written(0)["id"]}, {"error", {{"message", 42}}}}));
  auto r = odd.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "A.one: {\"message\":42}");

  browser->push(framed({{"method", "Test.throwInSink"}}) +
                framed({{"method", "Page.loadEventFired"}}));
  auto got = wait_events(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "Page.loadEventFired");
  auto next = std::async(std::launch::async, [&] { return connection->call("Page.enable"); });
  browser->push(framed({{"id", browser->written(1)["id"]}, {"result", Json::object()}}));
  EXPECT_TRUE(next.get());
}

TEST_F(ConnectionTest, WhenTheBrowserGoesAwayEveryCallInFlightFailsWithTargetClosed) {
  auto waiting =
      std::async(std::launch::async, [&] { return connection->call("Runtime.evaluate"); });
  browser->written(0);
  browser->close();  // end of file
  auto r = waiting.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Runtime.evaluate: target closed");
  EXPECT_EQ(closed_seen.get_future().wait_for(5s), std::future_status::ready);
  auto late = connection->call("Page.reload");
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "Page.reload: target closed");
}

TEST_F(ConnectionTest, ACallWithoutAnAnswerTimesOutAndALateAnswerIsIgnored) {
  auto r = connection->call("Page.captureScreenshot", {}, {}, 100ms);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Page.captureScreenshot: the browser did not answer in time");
  browser->push(framed({{"id", browser->written(0)["id"]}, {"result", Json::object()}}));
  // The connection keeps working.
  auto next = std::async(std::launch::async, [&] { return connection->call("Page.enable"); });
  browser->push(framed({{"id", browser->written(1)["id"]}, {"result", Json::object()}}));
  EXPECT_TRUE(next.get());
}

// A page held by an alert leaves the browser quiet: no message arrives to
// notice that the time of a call has run out.
TEST_F(ConnectionTest, ACallThatWaitsOnAQuietBrowserFailsWhenItsTimeIsUp) {
  std::promise<Result<Json>> first, second;
  connection->send(
      "Runtime.evaluate", Json::object(), "s1",
      [&](Result<Json> r) { first.set_value(std::move(r)); }, 300ms);
  // A sooner deadline after a later one is kept too.
  connection->send(
      "Browser.getWindowForTarget", Json::object(), {},
      [&](Result<Json> r) { second.set_value(std::move(r)); }, 100ms);
  auto sooner = second.get_future();
  auto later = first.get_future();
  ASSERT_EQ(sooner.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(later.wait_for(10s), std::future_status::ready);
  auto r = later.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Runtime.evaluate: the browser did not answer in time");
  EXPECT_FALSE(sooner.get());
}

TEST_F(ConnectionTest, ABrowserThatStopsReadingFailsTheCallWithinItsOwnTimeLimit) {
  browser->stall();
  const auto asked = std::chrono::steady_clock::now();
  auto r = connection->call("Runtime.evaluate", {}, "s1", 150ms);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("did not take the message in time"), std::string::npos)
      << r.error().message;
  // The write had the call's own deadline, not one of its own after it
  // (the margin is the moment between `asked` and the call).
  auto deadlines = browser->deadlines();
  ASSERT_EQ(deadlines.size(), 1u);
  EXPECT_LE(deadlines[0], asked + 150ms + 50ms);
  // A message whose answer may take a day is still written within the
  // write's own limit.
  connection->send("Page.enable", Json::object(), {}, {}, 24h);
  deadlines = browser->deadlines();
  ASSERT_EQ(deadlines.size(), 2u);
  EXPECT_LE(deadlines[1], std::chrono::steady_clock::now() + Connection::kWriteLimit);
}

}  // namespace
}  // namespace lumevo::webview
