// The chat's requests from the app (chat, chat-send, chat-picture) and the
// developer's page at /admin, over a ChatStore. Each computer is known by the
// random device id its host sends; only a hash of it is kept, and a request
// reaches that computer's conversation and nothing else.
#pragma once

#include <httplib.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat_store.h"
#include "core/json.h"
#include "guess_limit.h"
#include "http_server.h"

namespace lumevo::service {

// The most base64 one picture may take, and the decoded bytes that fit it.
inline constexpr std::size_t kMaxPictureText = 400'000;
// The largest body a chat request may have: one picture with its message,
// context and names, escaped as JSON at worst.
inline constexpr std::size_t kMaxChatBody = kMaxPictureText + 64 * 1024;
// The largest form the developer's page takes: an answer of 4,000
// characters, each up to four bytes written as %XX.
inline constexpr std::size_t kMaxFormBody = 64 * 1024;
// Conversations the developer's page lists at once.
inline constexpr int kConversationsPerPage = 50;

struct ChatOptions {
  ChatLimits limits;
  std::string messenger;  // sent to the app as `messenger` when set
  // The developer's key to /admin; empty keeps the page closed to everyone.
  std::string admin_token;
  // How fast wrong keys may come, and the clock that times them (tests set one).
  GuessLimits guesses;
  GuessLimit::Now guess_clock = [] { return GuessLimit::Clock::now(); };
};

struct ChatAnswer {
  int status = 200;
  OrderedJson body;
  std::chrono::seconds retry_after{0};  // said as Retry-After when set
};

class ChatService {
 public:
  ChatService(ChatStore& store, ChatOptions options);

  ChatAnswer chat(const Json& request);
  ChatAnswer send(const Json& request);
  // `address` is where the request came from, for the limits on everyone.
  ChatAnswer send_from(const Json& request, const std::string& address);
  ChatAnswer picture(const Json& request);

  // The developer's routes, for the server to serve beside the app's.
  std::vector<ExtraRoute> routes();

  // Whether a request carries the developer's key: the login cookie or a
  // bearer token, compared in constant time. The cookie is made from a random
  // secret kept in the store, so it cannot be guessed and is let in before
  // any limit: many addresses guessing never lock out a developer who has
  // logged in. A wrong key or cookie counts against the request's address,
  // and while that address must wait no key is compared.
  enum class Admission { Admitted, NoKey, WrongKey, Wait };
  Admission admission(const httplib::Request& request);
  std::string cookie_value() const;

 private:
  // The conversation of the request's device, or the refusal to answer.
  std::optional<std::string> device_key(const Json& request, ChatAnswer& refusal) const;
  OrderedJson state(std::optional<std::int64_t> conversation, std::int64_t since);

  void admin_home(const httplib::Request& req, httplib::Response& res);
  void admin_login(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void admin_conversation(const httplib::Request& req, httplib::Response& res);
  void admin_answer(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void admin_picture(const httplib::Request& req, httplib::Response& res);
  // True for the developer; otherwise writes the refusal (page off, wait, or
  // the login form when `form`) and answers false.
  bool let_in(const httplib::Request& req, httplib::Response& res, bool form);
  void too_many_guesses(const httplib::Request& req, httplib::Response& res);

  ChatStore& store_;
  ChatOptions options_;
  GuessLimit guesses_;
  std::string session_secret_;  // empty when the store could not keep one: no cookie is let in
};

// For the page and tests: &, <, >, " and ' written as entities.
std::string escape_html(std::string_view text);

// Whether a picture's bytes are what its type says (WebP or PNG).
bool picture_matches(std::string_view type, std::string_view bytes);

// A field of an application/x-www-form-urlencoded body.
std::string form_field(std::string_view body, std::string_view name);

}  // namespace lumevo::service
