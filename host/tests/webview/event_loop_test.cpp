#include "webview/event_loop.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace lumevo::webview {
namespace {

TEST(EventLoop, ATaskThatThrowsBecomesAnErrorForItsCallerAndTheLoopGoesOn) {
  EventLoop loop;
  std::promise<void> bound;
  std::promise<Result<int>> outcome;
  std::thread owner([&] {
    loop.bind_to_this_thread();
    bound.set_value();
    outcome.set_value(loop.run());
  });
  bound.get_future().wait();

  auto thrown = loop.run_and_wait<int>(
      []() -> Result<int> { throw std::runtime_error("odd answer"); }, "closing");
  ASSERT_FALSE(thrown);
  EXPECT_NE(thrown.error().message.find("odd answer"), std::string::npos);

  loop.post([] { throw std::runtime_error("a plain task tripped"); });
  loop.post_event([] { throw 7; });
  auto after = loop.run_and_wait<int>([] { return Result<int>(42); }, "closing");
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, 42);

  loop.quit(3);
  owner.join();
  auto ended = outcome.get_future().get();
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, 3);
  auto late = loop.run_and_wait<int>([] { return Result<int>(1); }, "closing");
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "closing");
}

TEST(EventLoop, CallersNeverWaitWithoutALimit) {
  using namespace std::chrono_literals;
  using Settle = EventLoop::Settle<int>;
  auto never = [](Settle) {};  // an answer that was to come from the browser

  {
    // The loop never runs (the browser did not start): closing it answers
    // whoever asked already.
    EventLoop loop;
    loop.bind_to_this_thread();
    auto waiting = std::async(std::launch::async, [&] {
      return loop.run_and_wait<int>([] { return Result<int>(1); }, "closing", 1h);
    });
    auto also = std::async(std::launch::async,
                           [&] { return loop.run_and_wait<int>(never, "closing", "late", 1h); });
    loop.close();
    for (auto* f : {&waiting, &also}) {
      auto r = f->get();
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message, "closing");
    }
  }
  {
    // The loop runs, but the answer never comes: the caller's limit holds,
    // and a loop that ends answers callers still waiting.
    EventLoop loop;
    std::promise<void> bound;
    std::thread owner([&] {
      loop.bind_to_this_thread();
      bound.set_value();
      [[maybe_unused]] auto r = loop.run();
    });
    bound.get_future().wait();
    auto late = loop.run_and_wait<int>(never, "closing", "late", 50ms);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message, "late");

    auto answered_later =
        loop.run_and_wait<int>([&loop](Settle settle) { loop.post_event([settle] { settle(7); }); },
                               "closing", "late", 1h);
    ASSERT_TRUE(answered_later);
    EXPECT_EQ(*answered_later, 7);

    std::promise<void> started;
    auto held = std::async(std::launch::async, [&] {
      return loop.run_and_wait<int>([&](Settle) { started.set_value(); }, "closing", "late", 1h);
    });
    started.get_future().wait();
    loop.quit(0);
    owner.join();
    auto r = held.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "closing");
  }
}

}  // namespace
}  // namespace lumevo::webview
