#include "chat_service.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "core/base64.h"
#include "core/log.h"
#include "core/sha256.h"
#include "core/utf8.h"

namespace lumevo::service {
namespace {

using httplib::Request;
using httplib::Response;

constexpr const char* kJson = "application/json";
constexpr std::string_view kArea = "chat";
constexpr std::size_t kMinDevice = 32;
constexpr std::size_t kMaxDevice = 128;
constexpr std::size_t kMaxContext = 4000;
constexpr std::size_t kMaxAnswerChars = 4000;
// What a computer says of itself is only shown to the developer: longer is cut.
constexpr std::size_t kMaxOsBytes = 200;
constexpr std::size_t kMaxVersionBytes = 64;
constexpr const char* kCookie = "lumevo_admin";

ChatAnswer refuse(int status, std::string_view reason, std::string_view error) {
  return {status, OrderedJson{{"ok", false}, {"reason", reason}, {"error", error}}};
}

OrderedJson message_json(const ChatMessage& m) {
  OrderedJson j{{"id", m.id}, {"from", m.from}, {"text", m.text}};
  if (m.picture_removed) {
    j["picture"] = "removed";
  } else if (m.picture) {
    j["picture"] = *m.picture;
  }
  j["at"] = m.at;
  return j;
}

std::int64_t since_of(const Json& request) {
  const Json& since = request.contains("since") ? request["since"] : Json();
  return since.is_number_integer() && since.get<std::int64_t>() > 0 ? since.get<std::int64_t>() : 0;
}

std::string text_of(const Json& request, const char* key) {
  return request.contains(key) && request[key].is_string() ? request[key].get<std::string>()
                                                           : std::string();
}

// A bad byte already in the file must never make an answer fail.
std::string dump(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string cookie_from(const Request& req) {
  const std::string header = req.get_header_value("Cookie");
  const std::string key = std::string(kCookie) + "=";
  std::size_t at = 0;
  while (at < header.size()) {
    while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
    const std::size_t end = std::min(header.find(';', at), header.size());
    const std::string_view part(header.data() + at, end - at);
    if (part.substr(0, key.size()) == key) return std::string(part.substr(key.size()));
    at = end;
  }
  return {};
}

// A form from another site must not answer for the developer: the cookie is
// SameSite=Strict, and an Origin header, when sent, must be this server.
// Behind a reverse proxy that ends TLS, the proxy says so; the service has no
// TLS of its own.
bool over_https(const Request& req) {
  std::string proto = req.get_header_value("X-Forwarded-Proto");
  proto = proto.substr(0, proto.find(','));
  std::erase(proto, ' ');
  for (char& c : proto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return proto == "https";
}

std::string cookie_header(const Request& req, const std::string& value, bool drop) {
  return std::string(kCookie) + "=" + value + "; Path=/admin" + (drop ? "; Max-Age=0" : "") +
         "; HttpOnly; SameSite=Strict" + (over_https(req) ? "; Secure" : "");
}

bool same_origin(const Request& req) {
  if (!req.has_header("Origin")) return true;
  const std::string origin = req.get_header_value("Origin");
  const std::string host = req.get_header_value("Host");
  return origin == "http://" + host || origin == "https://" + host;
}

void page(Response& res, int status, const std::string& title, const std::string& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Frame-Options", "DENY");
  // "no-referrer" would make the browser send "Origin: null" with the forms.
  res.set_header("Referrer-Policy", "same-origin");
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'; "
                 "form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
  res.set_content(
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
          escape_html(title) +
          "</title><style>"
          "body{font:15px/1.45 system-ui,sans-serif;margin:0;background:#f4f5f7;color:#1d2430}"
          "main{max-width:880px;margin:0 auto;padding:24px}"
          "h1{font-size:22px;margin:0 0 16px}a{color:#0b5cad}"
          ".list{list-style:none;padding:0;margin:0}"
          ".list li{background:#fff;border-radius:8px;margin:0 0 8px;padding:12px 16px;"
          "display:flex;gap:12px;align-items:baseline}"
          ".list .unread{font-weight:700}.badge{background:#e8554e;color:#fff;border-radius:10px;"
          "padding:0 8px;font-size:13px}.when{color:#667;font-size:13px;margin-left:auto}"
          ".msg{background:#fff;border-radius:10px;padding:10px 14px;margin:0 0 10px;max-width:80%}"
          ".msg.owner{background:#dcebff;margin-left:auto}.msg p{margin:0;white-space:pre-wrap}"
          ".msg img{max-width:100%;border-radius:6px;margin-top:6px;display:block}"
          ".msg dl{font-size:13px;color:#445;margin:6px 0 0}.msg dt{font-weight:600}"
          ".msg dd{margin:0 0 4px;white-space:pre-wrap}"
          ".log{display:flex;flex-direction:column}"
          "textarea{width:100%;min-height:90px;font:inherit;box-sizing:border-box;padding:8px}"
          "button{font:inherit;padding:8px 18px;margin-top:8px;background:#0b5cad;color:#fff;"
          "border:0;border-radius:6px;cursor:pointer}"
          "input{font:inherit;padding:8px;width:320px}.note{color:#a33}"
          ".pages{display:flex;gap:16px;justify-content:center;margin:16px 0}"
          "</style></head><body><main>" +
          body + "</main></body></html>",
      "text/html; charset=utf-8");
}

std::optional<std::int64_t> path_number(const Request& req) {
  if (req.matches.size() < 2) return std::nullopt;
  try {
    return std::stoll(req.matches[1].str());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string url_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() + 0 && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool picture_matches(std::string_view type, std::string_view b) {
  if (type == "image/webp")
    return b.size() >= 16 && b.substr(0, 4) == "RIFF" && b.substr(8, 7) == "WEBPVP8";
  if (type == "image/png") return b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n";
  return false;
}

std::string form_field(std::string_view body, std::string_view name) {
  std::size_t at = 0;
  while (at <= body.size()) {
    const std::size_t end = std::min(body.find('&', at), body.size());
    const std::string_view pair = body.substr(at, end - at);
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && url_decode(pair.substr(0, eq)) == name)
      return url_decode(pair.substr(eq + 1));
    at = end + 1;
  }
  return {};
}

ChatService::ChatService(ChatStore& store, ChatOptions options)
    : store_(store),
      options_(std::move(options)),
      guesses_(
          store, options_.guesses,
          options_.guess_clock ? options_.guess_clock : [] { return GuessLimit::Clock::now(); }) {
  if (auto secret = store_.secret("admin-session")) {
    session_secret_ = std::move(*secret);
  } else {
    log::error(kArea, secret.error().message + ": the developer's page takes no login cookie");
  }
}

std::optional<std::string> ChatService::device_key(const Json& request, ChatAnswer& refusal) const {
  const std::string device = text_of(request, "device");
  bool good = device.size() >= kMinDevice && device.size() <= kMaxDevice;
  for (const char c : device)
    good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
  if (!good) {
    refusal =
        refuse(400, "bad-request", "The request's device is missing or not one the chat reads.");
    return std::nullopt;
  }
  // Only a hash is kept: the file alone never lets anyone speak for a computer.
  return sha256_hex("lumevo-device:" + device);
}

OrderedJson ChatService::state(std::optional<std::int64_t> conversation, std::int64_t since) {
  OrderedJson messages = OrderedJson::array();
  Used used;
  if (conversation) {
    if (auto list = store_.messages(*conversation, since))
      for (const ChatMessage& m : *list) messages.push_back(message_json(m));
    used = store_.used_today(*conversation);
  }
  OrderedJson answer{{"ok", true},
                     {"messages", std::move(messages)},
                     {"used", {{"messages", used.messages}, {"pictures", used.pictures}}},
                     {"limits",
                      {{"messages", options_.limits.messages},
                       {"pictures", options_.limits.pictures},
                       {"chars", options_.limits.chars}}},
                     {"online", store_.online()}};
  if (!options_.messenger.empty()) answer["messenger"] = options_.messenger;
  answer["conversation"] = conversation ? OrderedJson(*conversation) : OrderedJson(nullptr);
  return answer;
}

ChatAnswer ChatService::chat(const Json& request) {
  ChatAnswer refusal;
  const auto key = device_key(request, refusal);
  if (!key) return refusal;
  return {200, state(store_.conversation_of(*key), since_of(request))};
}

ChatAnswer ChatService::send(const Json& request) { return send_from(request, std::string()); }

ChatAnswer ChatService::send_from(const Json& request, const std::string& address) {
  ChatAnswer refusal;
  const auto key = device_key(request, refusal);
  if (!key) return refusal;
  if (request.contains("text") && !request["text"].is_string())
    return refuse(400, "bad-request", "The message's text must be text.");
  const std::string text = text_of(request, "text");
  const Json context = request.contains("context") ? request["context"] : Json();
  if (!context.is_null() && !context.is_object())
    return refuse(400, "bad-request", "The message's context must be a record.");
  const bool report = context.is_object() && context.value("kind", Json()) == "bug";
  const std::size_t most =
      static_cast<std::size_t>(report ? options_.limits.report_chars : options_.limits.chars);
  if (utf8::count(text) > most)
    return refuse(400, "too-long",
                  "A message holds at most " + std::to_string(most) + " characters.");
  const std::string context_text = context.is_object() ? context.dump() : std::string();
  if (context_text.size() > kMaxContext)
    return refuse(400, "bad-request", "The message's context is too long.");

  std::optional<StoredPicture> picture;
  const Json given = request.contains("picture") ? request["picture"] : Json();
  if (!given.is_null()) {
    if (!given.is_object() || !given.contains("type") || !given["type"].is_string() ||
        !given.contains("data") || !given["data"].is_string())
      return refuse(400, "bad-request", "The picture must have a type and data.");
    const std::string& data = given["data"].get_ref<const std::string&>();
    if (data.size() > kMaxPictureText)
      return refuse(413, "too-large", "This picture is too large to send.");
    auto bytes = base64_decode(data);
    const std::string type = given["type"].get<std::string>();
    if (!bytes || !picture_matches(type, *bytes))
      return refuse(400, "not-a-picture", "That is not a picture the chat takes.");
    picture = StoredPicture{type, std::move(*bytes)};
  }
  if (text.empty() && !picture) return refuse(400, "empty", "Write your message first.");

  const Sender sender{*key, sha256_hex("lumevo-address:" + address),
                      std::string(utf8::first_bytes(text_of(request, "os"), kMaxOsBytes)),
                      std::string(utf8::first_bytes(text_of(request, "version"), kMaxVersionBytes))};
  auto sent = store_.send(sender, text, picture, context_text, options_.limits);
  if (!sent) {
    log::error(kArea, sent.error().message);
    return refuse(500, "server-error", "The chat could not keep your message. Try again later.");
  }
  if (sent->refusal == SendRefusal::None)
    return {200, state(sent->conversation, since_of(request))};
  // The limits on an address or on everyone are met by a flood, worth a line
  // in the log; a computer's own daily limits are not.
  struct Text {
    SendRefusal refusal;
    const char* log;
    std::string teacher;
  };
  const Text texts[] = {
      {SendRefusal::DailyMessages, nullptr,
       "Today's " + std::to_string(options_.limits.messages) +
           " messages are used. You can write again tomorrow."},
      {SendRefusal::DailyPictures, nullptr,
       "Today's " + std::to_string(options_.limits.pictures) +
           " pictures are used. You can send more tomorrow."},
      {SendRefusal::AddressConversations, "new conversations wait for the next hour from ",
       "Many new chats were started from your network this hour. Try again in an hour."},
      {SendRefusal::AllConversations, "today's new conversations are used up, the last by ",
       "The chat takes no new conversations today. Try again tomorrow."},
      {SendRefusal::AddressPictureBytes, "pictures wait for the next hour from ",
       "Many pictures were sent from your network this hour. Send this one in an hour."},
      {SendRefusal::AllPictureBytes, "today's room for pictures is used up, the last by ",
       "The chat takes no more pictures today. Words still go; send the picture tomorrow."},
  };
  const Text& said =
      *std::find_if(std::begin(texts), std::end(texts),
                    [&](const Text& t) { return t.refusal == sent->refusal; });
  if (said.log != nullptr) log::warn(kArea, said.log + address);
  ChatAnswer answer = refuse(429, "limit", said.teacher);
  answer.retry_after = sent->retry_after;
  return answer;
}

ChatAnswer ChatService::picture(const Json& request) {
  ChatAnswer refusal;
  const auto key = device_key(request, refusal);
  if (!key) return refusal;
  const Json id = request.contains("id") ? request["id"] : Json();
  if (!id.is_number_integer())
    return refuse(400, "bad-request", "The picture's id must be a number.");
  const auto conversation = store_.conversation_of(*key);
  const auto found =
      conversation ? store_.picture(*conversation, id.get<std::int64_t>()) : std::nullopt;
  if (!found) return refuse(404, "not-found", "There is no such picture.");
  return {200,
          OrderedJson{{"ok", true}, {"type", found->type}, {"data", base64_encode(found->bytes)}}};
}

std::string ChatService::cookie_value() const {
  // The key is in it, so a changed key logs every browser out.
  if (session_secret_.empty()) return std::string();
  return sha256_hex("lumevo-admin-session:" + session_secret_ + ":" + options_.admin_token);
}

ChatService::Admission ChatService::admission(const Request& req) {
  if (options_.admin_token.empty()) return Admission::NoKey;
  const std::string bearer = req.get_header_value("Authorization");
  const bool has_bearer = bearer.rfind("Bearer ", 0) == 0;
  const std::string cookie = has_bearer ? std::string() : cookie_from(req);
  if (!has_bearer && cookie.empty()) return Admission::NoKey;
  const std::string session = cookie_value();
  if (!has_bearer && !session.empty() && equal_in_constant_time(cookie, session))
    return Admission::Admitted;
  if (guesses_.wait(req.remote_addr).count() > 0) return Admission::Wait;
  const bool right = has_bearer && equal_in_constant_time(sha256_hex(bearer.substr(7)),
                                                          sha256_hex(options_.admin_token));
  if (!right) {
    guesses_.wrong(req.remote_addr);
    return Admission::WrongKey;
  }
  return Admission::Admitted;
}

namespace {

std::string login_form(std::string_view note) {
  return "<h1>Lumevo chat: the developer's page</h1>"
         "<form method=\"post\" action=\"/admin/login\"><label>Key <input type=\"password\" "
         "name=\"token\" autocomplete=\"current-password\" autofocus></label> "
         "<button type=\"submit\">Open</button></form>" +
         (note.empty() ? std::string() : "<p class=\"note\">" + escape_html(note) + "</p>");
}

std::string when(const std::string& at) { return at.size() >= 16 ? at.substr(0, 16) + " UTC" : at; }

}  // namespace

void ChatService::too_many_guesses(const Request& req, Response& res) {
  const auto wait = guesses_.wait(req.remote_addr).count();
  log::warn(kArea, "a key to the developer's page from " + req.remote_addr + " waits " +
                       std::to_string(wait) + " s after too many wrong keys");
  const long long seconds = std::max<long long>(wait, 1);
  page(res, 429, "Lumevo chat",
       "<h1>Lumevo chat: the developer's page</h1><p class=\"note\">Too many wrong keys were "
       "given. Try again in " +
           std::to_string(seconds) + (seconds == 1 ? " second.</p>" : " seconds.</p>"));
  res.set_header("Retry-After", std::to_string(seconds));
}

bool ChatService::let_in(const Request& req, Response& res, bool form) {
  if (options_.admin_token.empty()) {
    page(res, 404, "Not here", form ? "<p>The developer's page is off.</p>" : "");
    return false;
  }
  switch (admission(req)) {
    case Admission::Admitted:
      return true;
    case Admission::Wait:
      too_many_guesses(req, res);
      return false;
    case Admission::WrongKey:
      log::warn(kArea, "a wrong key was given to the developer's page from " + req.remote_addr);
      // A key changed since the browser logged in: drop its cookie so it is not tried again.
      res.set_header("Set-Cookie", cookie_header(req, "", /*drop=*/true));
      break;
    case Admission::NoKey:
      break;
  }
  page(res, 401, "Lumevo chat", form ? login_form("") : "");
  return false;
}

void ChatService::admin_home(const Request& req, Response& res) {
  if (!let_in(req, res, true)) return;
  const std::int64_t total = store_.conversation_count();
  const std::int64_t pages =
      std::max<std::int64_t>((total + kConversationsPerPage - 1) / kConversationsPerPage, 1);
  std::int64_t at = 1;
  if (req.has_param("page")) {
    try {
      at = std::clamp<std::int64_t>(std::stoll(req.get_param_value("page")), 1, pages);
    } catch (const std::exception&) {
    }
  }
  std::string body = "<h1>Conversations</h1><ul class=\"list\">";
  const auto list = store_.conversations((at - 1) * kConversationsPerPage, kConversationsPerPage);
  for (const ConversationSummary& c : list) {
    body += "<li" + std::string(c.unread > 0 ? " class=\"unread\"" : "") + "><a href=\"/admin/c/" +
            std::to_string(c.id) + "\">Computer " + std::to_string(c.id) + "</a>";
    if (c.unread > 0) body += "<span class=\"badge\">" + std::to_string(c.unread) + " new</span>";
    if (c.newest) {
      std::string text = c.newest->text.empty() ? "(a picture)" : c.newest->text;
      if (const std::string_view shown = utf8::first_chars(text, 120); shown.size() < text.size())
        text = std::string(shown) + "...";
      body += "<span>" + std::string(c.newest->from == "owner" ? "You: " : "") + escape_html(text) +
              "</span><span class=\"when\">" + escape_html(when(c.newest->at)) + "</span>";
    }
    body += "</li>";
  }
  if (list.empty()) body += "<li>No conversations yet.</li>";
  body += "</ul>";
  if (pages > 1) {
    body += "<nav class=\"pages\">";
    if (at > 1) body += "<a href=\"/admin?page=" + std::to_string(at - 1) + "\">&larr; Newer</a> ";
    body += "<span>Page " + std::to_string(at) + " of " + std::to_string(pages) + "</span>";
    if (at < pages)
      body += " <a href=\"/admin?page=" + std::to_string(at + 1) + "\">Older &rarr;</a>";
    body += "</nav>";
  }
  page(res, 200, "Lumevo chat", body);
}

void ChatService::admin_login(const Request& req, const std::string& body, Response& res) {
  if (options_.admin_token.empty())
    return page(res, 404, "Not here", "<p>The developer's page is off.</p>");
  if (!same_origin(req)) return page(res, 403, "Refused", "<p>Refused.</p>");
  if (guesses_.wait(req.remote_addr).count() > 0) return too_many_guesses(req, res);
  const std::string token = form_field(body, "token");
  if (!equal_in_constant_time(sha256_hex(token), sha256_hex(options_.admin_token))) {
    guesses_.wrong(req.remote_addr);
    log::warn(kArea, "a wrong key was given to the developer's page from " + req.remote_addr);
    return page(res, 401, "Lumevo chat", login_form("That key is not right."));
  }
  guesses_.right(req.remote_addr);
  res.set_header("Set-Cookie", cookie_header(req, cookie_value(), /*drop=*/false));
  res.set_redirect("/admin", 303);
}

void ChatService::admin_conversation(const Request& req, Response& res) {
  if (!let_in(req, res, true)) return;
  const auto id = path_number(req);
  auto messages =
      id ? store_.open_conversation(*id) : Result<std::vector<ChatMessage>>(make_error(""));
  if (!messages || messages->empty())
    return page(res, 404, "Not here", "<p>There is no such conversation.</p>");
  std::string body = "<p><a href=\"/admin\">&larr; Conversations</a></p><h1>Computer " +
                     std::to_string(*id) + "</h1><div class=\"log\">";
  for (const ChatMessage& m : *messages) {
    const bool owner = m.from == "owner";
    body += "<div class=\"msg" + std::string(owner ? " owner" : "") + "\" data-id=\"" +
            std::to_string(m.id) + "\"><p>" + escape_html(m.text) + "</p>";
    if (m.picture_removed) {
      body += "<p><em>(The picture was deleted after 30 days.)</em></p>";
    } else if (m.picture) {
      body += "<img alt=\"A picture from the teacher\" src=\"/admin/picture/" +
              std::to_string(*m.picture) + "\">";
    }
    const Json context = Json::parse(m.context, nullptr, false);
    if (context.is_object() && !context.empty()) {
      body += "<dl>";
      for (const auto& [key, value] : context.items())
        body += "<dt>" + escape_html(key) + "</dt><dd>" +
                escape_html(value.is_string() ? value.get<std::string>() : value.dump()) + "</dd>";
      body += "</dl>";
    }
    body += "<small class=\"when\">" + std::string(owner ? "You, " : "") + escape_html(when(m.at)) +
            "</small></div>";
  }
  body += "</div><form method=\"post\" action=\"/admin/c/" + std::to_string(*id) +
          "/answer\"><label for=\"answer\">Your answer</label><textarea id=\"answer\" "
          "name=\"text\" maxlength=\"" +
          std::to_string(kMaxAnswerChars) +
          "\" required></textarea><button type=\"submit\">Send the answer</button></form>";
  page(res, 200, "Computer " + std::to_string(*id), body);
}

void ChatService::admin_answer(const Request& req, const std::string& body, Response& res) {
  if (!let_in(req, res, true)) return;
  if (!same_origin(req)) return page(res, 403, "Refused", "<p>Refused.</p>");
  const auto id = path_number(req);
  const std::string text = form_field(body, "text");
  // Stored as it is, it would reach the teacher's app in every answer after.
  if (!utf8::valid(text))
    return page(res, 400, "Not sent", "<p>The answer's text is not valid UTF-8.</p>");
  if (!id || text.empty() || utf8::count(text) > kMaxAnswerChars)
    return page(res, 400, "Not sent", "<p>An answer holds 1 to 4000 characters.</p>");
  if (auto answered = store_.answer(*id, text); !answered)
    return page(res, 404, "Not sent", "<p>" + escape_html(answered.error().message) + "</p>");
  res.set_redirect("/admin/c/" + std::to_string(*id), 303);
}

void ChatService::admin_picture(const Request& req, Response& res) {
  if (!let_in(req, res, false)) return;
  const auto id = path_number(req);
  const auto found = id ? store_.any_picture(*id) : std::nullopt;
  if (!found) return page(res, 404, "Not here", "<p>There is no such picture.</p>");
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(found->bytes, found->type);
}

std::vector<ExtraRoute> ChatService::routes() {
  using M = ExtraRoute::Method;
  auto app = [this](ChatAnswer (ChatService::*handler)(const Json&)) {
    return [this, handler](const Request&, const std::string& body, Response& res) {
      auto request = request_object(body);
      ChatAnswer answer = request ? (this->*handler)(*request)
                                  : refuse(400, "bad-request", request.error().message);
      res.status = answer.status;
      res.set_content(dump(answer.body), kJson);
    };
  };
  auto send_route = [this](const Request& req, const std::string& body, Response& res) {
    auto request = request_object(body);
    ChatAnswer answer = request ? send_from(*request, req.remote_addr)
                                : refuse(400, "bad-request", request.error().message);
    res.status = answer.status;
    if (answer.retry_after.count() > 0)
      res.set_header("Retry-After", std::to_string(answer.retry_after.count()));
    res.set_content(dump(answer.body), kJson);
  };
  return {
      {M::Post, "/api/app/chat", app(&ChatService::chat), kMaxChatBody},
      {M::Post, "/api/app/chat-send", send_route, kMaxChatBody},
      {M::Post, "/api/app/chat-picture", app(&ChatService::picture), kMaxChatBody},
      {M::Get, "/admin",
       [this](const Request& req, const std::string&, Response& res) { admin_home(req, res); }},
      {M::Post, "/admin/login",
       [this](const Request& req, const std::string& body, Response& res) {
         admin_login(req, body, res);
       },
       kMaxFormBody},
      {M::Get, R"(/admin/c/(\d{1,18}))",
       [this](const Request& req, const std::string&, Response& res) {
         admin_conversation(req, res);
       }},
      {M::Post, R"(/admin/c/(\d{1,18})/answer)",
       [this](const Request& req, const std::string& body, Response& res) {
         admin_answer(req, body, res);
       },
       kMaxFormBody},
      {M::Get, R"(/admin/picture/(\d{1,18}))",
       [this](const Request& req, const std::string&, Response& res) { admin_picture(req, res); }},
  };
}

}  // namespace lumevo::service
