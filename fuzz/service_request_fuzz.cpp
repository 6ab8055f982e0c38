// lumevo-service's request handling: any bytes sent on one connection, read
// by the same stream and limits as a socket's, against the sample lessons.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/log.h"
#include "content_service.h"
#include "http_server.h"

namespace {

lumevo::service::HttpServer& server() {
  static lumevo::service::ContentService content(LUMEVO_SOURCE_DIR "/lessons");
  static lumevo::service::HttpServer server(content, [] {
    lumevo::service::ServerOptions options;
    options.rescan_interval = {};
    // Small enough that the fuzzer reaches the large-body and too-large paths.
    options.max_body = 4096;
    options.small_body = 512;
    return options;
  }());
  return server;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumevo::log::set_level(lumevo::log::Level::Error);
  server();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer =
      server().answer_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  // Whatever was asked, what comes back is HTTP answers or nothing.
  if (!answer.empty() && answer.rfind("HTTP/1.1 ", 0) != 0) __builtin_trap();
  return 0;
}
