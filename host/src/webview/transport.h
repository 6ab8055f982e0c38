// The byte stream to the browser's DevTools endpoint, and the framing of its
// messages (JSON texts ended by a NUL byte).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace lumevo::webview {

class Transport {
 public:
  virtual ~Transport() = default;
  // Blocks until some bytes arrive. An empty string means end of file.
  virtual Result<std::string> read() = 0;
  using Deadline = std::chrono::steady_clock::time_point;

  // Writes the whole message and its terminator; safe from several threads.
  // A browser that stops reading fails the write at the deadline; a message
  // cut short there leaves the stream unusable, so the transport closes.
  virtual Result<void> write(std::string_view message, Deadline deadline) = 0;
  // Wakes a blocked read() with end of file, and a blocked write() with an
  // error, and refuses further writes. Never waits for a writer.
  virtual void close() = 0;
};

// Over the two pipe ends that the browser was started with: we write to its
// input (its fd 3) and read its output (its fd 4). Takes ownership of both.
std::unique_ptr<Transport> make_pipe_transport(int to_browser_fd, int from_browser_fd);

// Splits the incoming bytes into messages, whatever the reads' boundaries.
class Framer {
 public:
  // Appends bytes and answers every message they complete, in order.
  std::vector<std::string> feed(std::string_view bytes);
  // Bytes of a message that has not ended yet.
  std::size_t pending() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

}  // namespace lumevo::webview
