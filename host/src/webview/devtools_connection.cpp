/*
 * Sends numbered JSON commands over a transport and pairs each answer with its caller through
 * pending_, the table the threads share under mutex_. A reader thread routes incoming messages to
 * the waiting `done` or to the event sink, while a second thread fails commands whose deadline has
 * passed. Whoever takes an entry out of pending_ under the lock is the one who runs its `done`,
 * after unlocking, so each runs at most once and may send again. Closing sets closed_ before it
 * empties the table, so no command can slip in behind and wait for nothing.
 */
#include "webview/devtools_connection.h"

#include <algorithm>
#include <future>

#include "core/log.h"

namespace lumevo::webview {
namespace {

constexpr const char* kArea = "devtools";
constexpr std::size_t kLoggedChars = 400;

// Keeps log lines short: a text of 1000 bytes becomes its first 400 and "... (1000 bytes)".
std::string shortened(const std::string& text) {
  if (text.size() <= kLoggedChars) return text;
  return text.substr(0, kLoggedChars) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

Connection::Connection(std::unique_ptr<Transport> transport, EventSink events, ClosedSink closed)
    : transport_(std::move(transport)),
      events_(std::move(events)),
      closed_sink_(std::move(closed)) {}

Connection::~Connection() { join(); }

void Connection::join() {
  // Has to come before the joins: expire_loop runs until closed_ is set.
  close();
  // A sink or an expired call's `done` may be the one closing.
  for (std::thread* t : {&reader_, &expirer_}) {
    if (!t->joinable()) continue;
    if (t->get_id() == std::this_thread::get_id())
      t->detach();
    else
      t->join();
  }
}

// Call once: assigning over a thread that is still joinable ends the process.
void Connection::start() {
  reader_ = std::thread([this] { read_loop(); });
  expirer_ = std::thread([this] { expire_loop(); });
}

void Connection::send(const std::string& method, const Json& params, const std::string& session,
                      CallDone done, std::chrono::milliseconds timeout) {
  send_until(method, params, session, std::move(done), Clock::now() + timeout);
}

void Connection::send_until(const std::string& method, const Json& params,
                            const std::string& session, CallDone done, Clock::time_point deadline) {
  long id = 0;
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      id = next_id_++;
      // Entered before the write, because the reader may get the answer before write() returns,
      // and route() drops an id it does not find.
      pending_[id] = Pending{method, deadline, std::move(done)};
    }
  }
  // Still 0 means the connection was closed and nothing was entered, so next_id_ must never hand
  // out 0.
  if (id == 0) {
    if (done) done(make_error(method + ": target closed"));
    return;
  }
  Json message = {{"id", id}, {"method", method}, {"params", params}};
  if (!session.empty()) message["sessionId"] = session;
  // Invalid UTF-8 is replaced; the default handler would throw here and leave the entry behind in
  // pending_.
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (log::enabled(log::Level::Debug)) log::debug(kArea, "-> " + shortened(text));
  auto write_by = std::min(deadline, Clock::now() + kWriteLimit);
  auto written = transport_->write(text, write_by);
  if (written) {
    std::lock_guard lock(mutex_);
    // The entry may be gone already, answered or failed during the write.
    if (auto it = pending_.find(id); it != pending_.end()) {
      it->second.writing = false;
      // Wakes expire_loop only if it would sleep past this deadline.
      if (it->second.deadline < next_expiry_) deadlines_changed_.notify_one();
    }
  } else {
    CallDone failed;
    {
      std::lock_guard lock(mutex_);
      auto it = pending_.find(id);
      if (it != pending_.end()) {
        failed = std::move(it->second.done);
        pending_.erase(it);
      }
    }
    // Empty if fail_all() took the entry first; its `done` has then been told.
    if (failed) failed(Error::wrap(method, written.error()));
  }
}

Result<Json> Connection::call(const std::string& method, const Json& params,
                              const std::string& session, std::chrono::milliseconds timeout) {
  // The clock starts now: a write that waits for the browser uses up the
  // same time as the answer.
  const auto deadline = Clock::now() + timeout;
  // Shared with `done`, which may still run after this call has given up and returned.
  auto answer = std::make_shared<std::promise<Result<Json>>>();
  auto future = answer->get_future();
  // The waiting side keeps its own clock too: the deadline thread may be
  // late when the machine is busy.
  send_until(
      method, params, session, [answer](Result<Json> r) { answer->set_value(std::move(r)); },
      deadline);
  // With a timeout of 5 s this waits until 5.2 s, then expires the entry itself. The further
  // second is for a `done` another thread has already taken but not finished.
  if (future.wait_until(deadline + std::chrono::milliseconds(200)) == std::future_status::ready)
    return future.get();
  expire_overdue();
  if (future.wait_for(std::chrono::seconds(1)) == std::future_status::ready) return future.get();
  return make_error(method + ": the browser did not answer in time");
}

void Connection::close() {
  if (closed_.exchange(true)) return;
  stop_expiring();
  transport_->close();
  fail_all("target closed");
}

void Connection::fail_all(const std::string& why) {
  std::map<long, Pending> failed;
  {
    std::lock_guard lock(mutex_);
    failed.swap(pending_);
  }
  for (auto& [id, p] : failed)
    if (p.done) p.done(make_error(p.method + ": " + why));
}

void Connection::expire_overdue() {
  std::vector<Pending> overdue;
  auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      // A command still being written is left to its sender, which reports a failed write itself.
      if (it->second.deadline <= now && !it->second.writing) {
        overdue.push_back(std::move(it->second));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& p : overdue)
    if (p.done) p.done(make_error(p.method + ": the browser did not answer in time"));
}

void Connection::stop_expiring() {
  // Under the lock: the deadline thread either sees closed_ or is already
  // waiting and gets the notice.
  std::lock_guard lock(mutex_);
  deadlines_changed_.notify_all();
}

void Connection::expire_loop() {
  std::unique_lock lock(mutex_);
  while (!closed_) {
    next_expiry_ = Clock::time_point::max();
    // Entries being written are passed over here as well: expire_overdue() would not remove them,
    // and an overdue one would keep this loop spinning.
    for (const auto& [id, p] : pending_)
      if (!p.writing) next_expiry_ = std::min(next_expiry_, p.deadline);
    if (Clock::now() < next_expiry_) {
      if (next_expiry_ == Clock::time_point::max())
        deadlines_changed_.wait(lock);
      else
        deadlines_changed_.wait_until(lock, next_expiry_);
      continue;
    }
    // expire_overdue() takes mutex_ itself.
    lock.unlock();
    expire_overdue();
    lock.lock();
  }
}

void Connection::read_loop() {
  Framer framer;
  for (;;) {
    auto bytes = transport_->read();
    if (!bytes) {
      log::warn(kArea, bytes.error().message);
      break;
    }
    if (bytes->empty()) break;
    for (const auto& message : framer.feed(*bytes)) {
      // One odd message, or a sink that trips over it, must not end Lumevo.
      try {
        route(message);
      } catch (const std::exception& e) {
        log::warn(kArea, std::string("skipped a message that could not be handled: ") + e.what() +
                             ": " + shortened(message));
      }
    }
    expire_overdue();
  }
  // The sink hears only of an end that close() did not start. Both paths go on to
  // transport_->close(), so it has to bear a second call.
  bool was_open = !closed_.exchange(true);
  stop_expiring();
  transport_->close();
  fail_all("target closed");
  if (was_open && closed_sink_) closed_sink_();
}

void Connection::route(const std::string& text) {
  if (log::enabled(log::Level::Debug)) log::debug(kArea, "<- " + shortened(text));
  Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    log::warn(kArea, "skipped a message that is not JSON: " + shortened(text));
    return;
  }
  if (auto id = message.find("id"); id != message.end()) {
    if (!id->is_number_integer()) {
      log::warn(kArea, "skipped an answer without a numeric id");
      return;
    }
    Pending p;
    {
      std::lock_guard lock(mutex_);
      auto it = pending_.find(id->get<long>());
      if (it == pending_.end()) return;  // its caller gave up waiting
      p = std::move(it->second);
      pending_.erase(it);
    }
    if (!p.done) return;
    if (auto err = message.find("error"); err != message.end()) {
      // The error's message if it is a string, otherwise the whole error as JSON.
      auto said = err->is_object() ? err->find("message") : err->end();
      std::string why =
          said != err->end() && said->is_string() ? said->get<std::string>() : err->dump();
      p.done(make_error(p.method + ": " + why));
    } else {
      p.done(message.value("result", Json::object()));
    }
    return;
  }
  auto method = message.find("method");
  if (method == message.end() || !method->is_string()) {
    log::warn(kArea, "skipped a message with neither id nor method");
    return;
  }
  Event event;
  event.method = method->get<std::string>();
  if (auto s = message.find("sessionId"); s != message.end() && s->is_string())
    event.session = s->get<std::string>();
  event.params = message.value("params", Json::object());
  // Runs on the reader thread, as does `done` above: a sink that waits in call() would block the
  // thread that has to bring its answer, and time out. send() does not wait for one.
  if (events_) events_(std::move(event));
}

}  // namespace lumevo::webview
