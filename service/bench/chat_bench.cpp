// The chat service answering `chat` for a conversation of 1,000 messages:
// the whole conversation (a first look) and the newest only (the regular look).
#include <benchmark/benchmark.h>

#include "chat_service.h"
#include "chat_store.h"
#include "temp_folder.h"

namespace {

using namespace lumevo;
using namespace lumevo::service;

const std::string kDevice(64, 'd');

struct Conversation {
  test_support::TempFolder dir;
  std::unique_ptr<ChatStore> store;
  std::unique_ptr<ChatService> chat;
  Conversation() {
    store = std::move(ChatStore::open(dir.path() / "chat.db").value());
    ChatOptions options;
    options.limits.messages = 2000;
    chat = std::make_unique<ChatService>(*store, options);
    for (int i = 0; i < 1000; ++i) {
      chat->send({{"device", kDevice},
                  {"text", "Message " + std::to_string(i) + ": the activity sheet printed blank."},
                  {"context", {{"page", "#/docs fbo"}, {"quibo", ""}}}});
    }
  }
};

Conversation& conversation() {
  static Conversation c;
  return c;
}

void BM_ChatWholeConversation(benchmark::State& state) {
  auto& c = conversation();
  for (auto _ : state) {
    auto answer = c.chat->chat({{"device", kDevice}, {"since", 0}});
    benchmark::DoNotOptimize(answer.body.dump());
  }
}
BENCHMARK(BM_ChatWholeConversation)->Unit(benchmark::kMillisecond);

void BM_ChatNewestOnly(benchmark::State& state) {
  auto& c = conversation();
  for (auto _ : state) {
    auto answer = c.chat->chat({{"device", kDevice}, {"since", 999}});
    benchmark::DoNotOptimize(answer.body.dump());
  }
}
BENCHMARK(BM_ChatNewestOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
