/*
 * Turns the "files" array of a list answer into ListedFile entries and decides whether the list
 * may be used. check_file_list tests in a fixed order: a key that did not parse refuses the list,
 * no key at all leaves only a loopback base, and with a key the list needs a text signature, a
 * usable date and a signature that verifies. The signed message is built from the entries handed
 * in, not from the raw JSON.
 */
#include "content/file_list.h"

#include <cstdlib>

#include "core/log.h"
#include "content/service_call.h"

#ifndef LUMEVO_CONTENT_PUBKEY
#define LUMEVO_CONTENT_PUBKEY ""
#endif

namespace lumevo {

std::vector<ListedFile> listed_files(const Json& files) {
  std::vector<ListedFile> out;
  if (!files.is_array()) return out;
  out.reserve(files.size());
  for (const auto& item : files) {
    if (!item.is_object()) continue;
    auto path = item.find("path");
    auto sha = item.find("sha256");
    if (path == item.end() || !path->is_string() || sha == item.end() || !sha->is_string())
      continue;
    ListedFile file{path->get<std::string>(), sha->get<std::string>(), 0};
    // The parser stores 5 as unsigned, while a Json built in code from an int holds it as signed,
    // so both forms are read; -1 or 2.5 leaves the size at 0.
    if (auto size = item.find("size"); size != item.end()) {
      if (size->is_number_unsigned()) {
        file.size = size->get<std::uint64_t>();
      } else if (size->is_number_integer() && size->get<std::int64_t>() >= 0) {
        file.size = static_cast<std::uint64_t>(size->get<std::int64_t>());
      }
    }
    out.push_back(std::move(file));
  }
  return out;
}

ListTrust ListTrust::with_key(std::string_view base64_line) {
  ListTrust trust;
  if (base64_line.empty()) return trust;
  auto key = minisign::parse_public_key(base64_line);
  if (key) {
    trust.key = *key;
  } else {
    // Kept apart from a missing key: otherwise a mistyped key would reach the branch that takes
    // unsigned lists from this computer.
    trust.key_broken = true;
    log::error("content", "the lesson list key is not usable (" + key.error().message +
                              "); no list will be accepted");
  }
  return trust;
}

ListTrust ListTrust::configured() {
  const char* from_env = std::getenv("LUMEVO_CONTENT_PUBKEY");
  return with_key(from_env != nullptr && *from_env != '\0' ? from_env : LUMEVO_CONTENT_PUBKEY);
}

namespace {

const Json& field(const Json& list, const char* name) {
  // Static, because a reference to it is returned and must outlive the call.
  static const Json kNone;
  if (!list.is_object()) return kNone;
  auto it = list.find(name);
  return it == list.end() ? kNone : *it;
}

}  // namespace

std::optional<std::string> list_date(const Json& list) {
  const Json& date = field(list, "date");
  if (!date.is_string() || !is_list_date(date.get_ref<const std::string&>())) return std::nullopt;
  return date.get<std::string>();
}

Result<void> check_file_list(const ListTrust& trust, const Json& list,
                             const std::vector<ListedFile>& files, std::string_view base) {
  const Json& signature = field(list, "signature");
  if (trust.key_broken) return make_error("the app's list key is not usable");
  if (!trust.key) {
    if (!is_loopback_base(base)) {
      return make_error(
          "this build has no list key, and unsigned lists are taken only from this computer");
    }
    log::warn("content",
              "this build has no list key: taking the unsigned list of " + std::string(base));
    return {};
  }
  if (!signature.is_string()) return make_error("the list is not signed");
  // Undated, an older list could not be told from a newer one.
  if (!list_date(list)) return make_error("the list has no date");
  // A field the list lacks goes into the message as a null Json.
  auto message =
      signed_list_message(field(list, "version"), field(list, "date"), field(list, "load"), files);
  if (!message) return make_error("the list has a path with a line break");
  if (auto verified =
          minisign::verify(*trust.key, *message, signature.get_ref<const std::string&>());
      !verified) {
    return Error::wrap("the list's signature", verified.error());
  }
  return {};
}

}  // namespace lumevo
