// The chat's requests from the app (chat, chat-send, chat-picture) and the
// developer's page at /admin, over a ChatStore. Each computer is known by the
// random device id its host sends; only a hash of it is kept, and a request
// reaches that computer's conversation and nothing else.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat_store.h"
#include "common/json.h"
#include "guess_limit.h"
#include "http_server.h"

namespace lumevo::service {

// The most base64 one picture may take, and the decoded bytes that fit it.
inline constexpr std::size_t kMaxPictureText = 400'000;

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
};

class ChatService {
 public:
  ChatService(ChatStore& store, ChatOptions options);

  ChatAnswer chat(const Json& request);
  ChatAnswer send(const Json& request);
  ChatAnswer picture(const Json& request);

  // The developer's routes, for the server to serve beside the app's.
  std::vector<ExtraRoute> routes();

  // Whether a request carries the developer's key: the login cookie or a
  // bearer token, compared in constant time. A wrong key counts against the
  // request's address, and while that address must wait no key is compared.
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
};

// For the page and tests: &, <, >, " and ' written as entities.
std::string escape_html(std::string_view text);

// Whether a picture's bytes are what its type says (WebP or PNG).
bool picture_matches(std::string_view type, std::string_view bytes);

// A field of an application/x-www-form-urlencoded body.
std::string form_field(std::string_view body, std::string_view name);

}  // namespace lumevo::service
