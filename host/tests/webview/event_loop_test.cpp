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

  auto thrown = loop.run_and_wait<int>([]() -> Result<int> { throw std::runtime_error("odd answer"); },
                                       "closing");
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

}  // namespace
}  // namespace lumevo::webview
