// One DevTools connection to the browser: commands out, answers and events in.
// A single reader thread routes every incoming message: answers by id to the
// call that waits for them, events to the sink with their session. A second
// thread fails calls whose time is up, so that a browser that has gone quiet
// (a page held by an alert sends nothing at all) cannot keep a call waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/json.h"
#include "core/result.h"
#include "webview/transport.h"

namespace lumevo::webview {

struct Event {
  std::string session;  // empty for the browser itself
  std::string method;
  Json params;
};

using CallDone = std::function<void(Result<Json>)>;

class Connection {
 public:
  using EventSink = std::function<void(Event)>;
  using ClosedSink = std::function<void()>;

  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kDefaultTimeout{30};
  // However long its answer may take, a message the browser does not even
  // read for this long means the browser is stuck.
  static constexpr std::chrono::seconds kWriteLimit{10};

  // The sinks run on the reader thread; they must not wait on the browser.
  Connection(std::unique_ptr<Transport> transport, EventSink events, ClosedSink closed);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void start();

  // Waits for the answer, `timeout` from the moment of the call, the writing
  // included. Never call it from the reader thread (a sink).
  Result<Json> call(const std::string& method, const Json& params = Json::object(),
                    const std::string& session = {},
                    std::chrono::milliseconds timeout = kDefaultTimeout);

  // Does not wait; `done`, when given, runs on the reader thread with the
  // answer, on the deadline thread when the time is up, or at once on a
  // closed connection.
  void send(const std::string& method, const Json& params, const std::string& session,
            CallDone done = {}, std::chrono::milliseconds timeout = kDefaultTimeout);

  // Fails every call in flight with "target closed" and stops the reader.
  void close();
  bool closed() const { return closed_.load(); }
  // Closes, then waits until the reader has ended: no sink runs after it.
  void join();

 private:
  struct Pending {
    std::string method;
    std::chrono::steady_clock::time_point deadline;
    CallDone done;
    // While its message is written, the write's own deadline (never later
    // than the call's) says why it failed.
    bool writing = true;
  };

  void send_until(const std::string& method, const Json& params, const std::string& session,
                  CallDone done, Clock::time_point deadline);
  void read_loop();
  void expire_loop();
  void stop_expiring();
  void route(const std::string& text);
  void expire_overdue();
  void fail_all(const std::string& why);

  std::unique_ptr<Transport> transport_;
  EventSink events_;
  ClosedSink closed_sink_;
  std::thread reader_;
  std::thread expirer_;
  std::atomic<bool> closed_{false};
  std::mutex mutex_;
  // With mutex_: a written call due before next_expiry_, or the close.
  std::condition_variable deadlines_changed_;
  Clock::time_point next_expiry_ = Clock::time_point::max();
  long next_id_ = 1;
  std::map<long, Pending> pending_;
};

}  // namespace lumevo::webview
