#include "update/release_signature.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/sha256.h"
#include "update/feed.h"

namespace lumevo::update {
namespace {

constexpr std::size_t kPiece = 1 << 20;

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

Error unreadable() { return make_error("The downloaded update could not be read."); }

Error another_key() {
  return make_error("The update was signed with another key than the one this Lumevo trusts.");
}

bool global_signature_holds(const minisign::PublicKey& key, const minisign::Signature& sig) {
  std::string global(sig.signature.begin(), sig.signature.end());
  global += sig.trusted_comment;
  return crypto_sign_verify_detached(sig.global_signature.data(),
                                     reinterpret_cast<const unsigned char*>(global.data()),
                                     global.size(), key.key.data()) == 0;
}

}  // namespace

Result<minisign::PublicKey> parse_update_key(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  // A .pub text holds a newline and its key line starts "RW"; the built-in
  // form is Base64 of that text, one line starting "dW50cnVzdGVk" ("untrusted").
  if (text.find('\n') == std::string_view::npos && text.substr(0, 2) != "RW") {
    std::optional<std::string> decoded = base64_decode(text);
    if (!decoded) return make_error("update key: not Base64 of a minisign public key");
    auto key = minisign::parse_public_key(*decoded);
    if (!key) return make_error("update key: " + key.error().message);
    return key;
  }
  auto key = minisign::parse_public_key(text);
  if (!key) return make_error("update key: " + key.error().message);
  return key;
}

Result<void> verify_release_file(const minisign::PublicKey& key, const std::filesystem::path& file,
                                 std::string_view signature_text) {
  auto sig = minisign::parse_signature(signature_text);
  if (!sig) return make_error("The update's signature could not be read.");
  if (!sodium_ready()) return make_error("The update's signature could not be checked.");
  if (sig->id != key.id) return another_key();

  std::ifstream in(file, std::ios::binary);
  if (!in) return unreadable();
  bool matches = false;
  if (sig->algorithm == minisign::Algorithm::Prehashed) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> piece(kPiece);
    while (in) {
      in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
      const std::streamsize got = in.gcount();
      if (got > 0)
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                                  static_cast<unsigned long long>(got));
    }
    if (in.bad()) return unreadable();
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    matches = crypto_sign_verify_detached(sig->signature.data(), digest.data(), digest.size(),
                                          key.key.data()) == 0;
  } else {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return unreadable();
    if (size > kMaxLegacyReleaseBytes)
      return make_error(
          "The update's signature is in an old form that is not taken for so large a file.");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        in.peek() != std::char_traits<char>::eof())
      return unreadable();
    matches = crypto_sign_verify_detached(sig->signature.data(),
                                          reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size(), key.key.data()) == 0;
  }
  if (!matches) return make_error("The downloaded update does not match its signature.");

  // The trusted comment (its version and file name) is part of what was signed.
  if (!global_signature_holds(key, *sig))
    return make_error("The update's signature was changed after it was made.");
  return {};
}

std::string bundle_file_name(std::string_view version) {
  return "lumevo-" + std::string(version) + "-" + std::string(kPlatformKey) + ".tar.gz";
}

Result<void> check_release_comment(const minisign::PublicKey& key, std::string_view signature_text,
                                   std::string_view version) {
  auto sig = minisign::parse_signature(signature_text);
  if (!sig) return make_error("The update's signature could not be read.");
  if (!sodium_ready()) return make_error("The update's signature could not be checked.");
  if (sig->id != key.id) return another_key();
  if (!global_signature_holds(key, *sig))
    return make_error("The update's signature was changed after it was made.");
  const std::string wanted = "lumevo " + std::string(version) + " " + bundle_file_name(version);
  if (sig->trusted_comment == wanted) return {};
  // "lumevo VERSION FILE" as the release was signed; anything else names no release.
  const std::string& said = sig->trusted_comment;
  const auto first = said.find(' ');
  const auto second = first == std::string::npos ? first : said.find(' ', first + 1);
  if (said.rfind("lumevo ", 0) != 0 || second == std::string::npos)
    return make_error("The update's signature does not say which version it is for, so version " +
                      std::string(version) + " is not installed.");
  return make_error("The update offered as version " + std::string(version) +
                    " is signed as " + said.substr(first + 1, second - first - 1) + " (" +
                    said.substr(second + 1) + "), so it is not installed.");
}

std::string release_id(std::string_view signature_text) {
  auto sig = minisign::parse_signature(signature_text);
  if (!sig) return {};
  // The global signature covers the trusted comment too: the same bytes signed
  // again under the right version's name are another release.
  std::string bytes(sig->signature.begin(), sig->signature.end());
  bytes.append(sig->global_signature.begin(), sig->global_signature.end());
  return sha256_hex(bytes).substr(0, 32);
}

}  // namespace lumevo::update
