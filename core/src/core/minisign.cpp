/*
 * Reads minisign's text formats into fixed-size keys and signatures, checks signatures and writes
 * new ones. Each parser splits the text into lines, decodes Base64, checks the exact size before
 * it reads fixed offsets, and returns an Error for input that does not fit. verify parses the
 * signature, compares key ids, then makes two Ed25519 checks: one over the message or its digest,
 * one over the signature followed by the trusted comment. sign writes the same layout, in the
 * prehashed form.
 */
#include "core/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/base64.h"

namespace lumevo::minisign {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// Algorithm, key id, Ed25519 public key: 42 bytes.
constexpr std::size_t kPublicKeyBytes = 2 + 8 + 32;
// Algorithm, key id, Ed25519 signature: 74 bytes, or 100 Base64 characters with padding.
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;
// Algorithm, KDF, checksum algorithm, salt, two limits, key id, key, checksum.
constexpr std::size_t kSecretKeyBytes = 2 + 2 + 2 + 32 + 8 + 8 + 8 + 64 + 32;

bool sodium_ready() {
  // The static makes sodium_init run once even with several threads. It returns 1 when the library
  // was already started, so success is anything not negative.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The result holds views into text, which must outlive them. CRLF endings are accepted and empty
// lines at the end are dropped, but an empty line in the middle stays and counts towards the line
// totals the parsers check.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  std::optional<std::string> bytes = base64_decode(text);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::string to_base64(const std::uint8_t* bytes, std::size_t size) {
  return base64_encode(std::string_view(reinterpret_cast<const char*>(bytes), size));
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::array<std::uint8_t, 64> blake2b_512(std::string_view message) {
  std::array<std::uint8_t, 64> digest{};
  // The null key of length 0 makes this a plain, unkeyed hash. BLAKE2b mixes the output length
  // into its state, so a shorter digest would not be a prefix of this one.
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                     nullptr, 0);
  return digest;
}

// The key's checksum as minisign keeps it: BLAKE2b-256 of algorithm, id and key.
std::array<std::uint8_t, 32> key_checksum(const std::uint8_t* algorithm, const SecretKey& key) {
  std::array<std::uint8_t, 32> out{};
  // Feeding the parts in turn gives the same hash as one run of 2 + 8 + 64 bytes; the order is
  // part of the format.
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, out.size());
  crypto_generichash_update(&state, algorithm, 2);
  crypto_generichash_update(&state, key.id.data(), key.id.size());
  crypto_generichash_update(&state, key.key.data(), key.key.size());
  crypto_generichash_final(&state, out.data(), out.size());
  return out;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  // A whole .pub file ends with the key line; the line alone is the same case.
  auto lines = lines_of(text);
  if (lines.empty()) return make_error("minisign public key: empty");
  auto bytes = from_base64(lines.back());
  if (!bytes || bytes->size() != kPublicKeyBytes)
    return make_error("minisign public key: not a key line");
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return make_error("minisign public key: not an Ed25519 key");
  PublicKey key;
  // Bytes 2 to 9 are the id and 10 to 41 the key; the size check above keeps both copies in
  // bounds.
  std::copy_n(bytes->begin() + 2, 8, key.id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

Result<SecretKey> parse_secret_key(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 2 || !starts_with(lines[0], kUntrusted)) {
    return make_error("minisign secret key: not a minisign secret key file");
  }
  auto bytes = from_base64(lines[1]);
  if (!bytes || bytes->size() != kSecretKeyBytes) return make_error("minisign secret key: damaged");
  const std::uint8_t* b = bytes->data();
  if (b[0] != 'E' || b[1] != 'd') return make_error("minisign secret key: not an Ed25519 key");
  // A KDF field other than zero means the id, key and checksum are stored encrypted, so the copies
  // below would yield noise.
  if (b[2] != 0 || b[3] != 0) {
    return make_error(
        "minisign secret key: protected by a password, which a service cannot type; make a key "
        "without "
        "one with `minisign -G -W`");
  }
  SecretKey key;
  // The id starts at byte 54, the key at 62 and the checksum at 126, which ends the 158 bytes.
  const std::uint8_t* keynum = b + 2 + 2 + 2 + 32 + 8 + 8;
  std::copy_n(keynum, 8, key.id.begin());
  std::copy_n(keynum + 8, 64, key.key.begin());
  if (!sodium_ready()) return make_error("minisign secret key: libsodium could not start");
  // minisign leaves the checksum of a key without a password as zeros; the
  // key's own halves must agree either way.
  const std::uint8_t* stored_checksum = keynum + 8 + 64;
  const bool no_checksum =
      std::all_of(stored_checksum, stored_checksum + 32, [](std::uint8_t v) { return v == 0; });
  auto checksum = key_checksum(b, key);
  if (!no_checksum && sodium_memcmp(checksum.data(), stored_checksum, checksum.size()) != 0) {
    return make_error("minisign secret key: damaged (its checksum does not match)");
  }
  std::array<std::uint8_t, 32> derived{};
  std::array<std::uint8_t, 64> unused{};
  // The first 32 bytes of key.key are the seed. Deriving the public key from it again and
  // comparing with the last 32 catches damage even where no checksum is stored.
  crypto_sign_seed_keypair(derived.data(), unused.data(), key.key.data());
  // The derived secret key is a second copy of the real one, so it is wiped with a call the
  // optimiser will not drop.
  sodium_memzero(unused.data(), unused.size());
  if (sodium_memcmp(derived.data(), key.key.data() + 32, derived.size()) != 0) {
    return make_error("minisign secret key: damaged (its two halves do not match)");
  }
  return key;
}

Result<Signature> parse_signature(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted)) {
    return make_error("minisign signature: not four lines of a signature");
  }
  auto sig = from_base64(lines[1]);
  if (!sig || sig->size() != kSignatureBytes)
    return make_error("minisign signature: damaged signature line");
  Signature out;
  // The case of the second letter is the whole difference: 'd' for the message itself, 'D' for its
  // digest.
  if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
    out.algorithm = Algorithm::Plain;
  } else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
    out.algorithm = Algorithm::Prehashed;
  } else {
    return make_error("minisign signature: unknown algorithm");
  }
  std::copy_n(sig->begin() + 2, 8, out.id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  // Stored without the prefix, because the global signature covers the comment's text alone.
  out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = from_base64(lines[3]);
  if (!global || global->size() != 64)
    return make_error("minisign signature: damaged global signature line");
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return out;
}

Result<void> verify(const PublicKey& key, std::string_view message,
                    std::string_view signature_text) {
  auto sig = parse_signature(signature_text);
  if (!sig) return sig.error();
  if (!sodium_ready()) return make_error("minisign: libsodium could not start");
  // Comparing ids first gives a clearer error than a failed signature; the Ed25519 checks below
  // still decide whether the key fits.
  if (sig->id != key.id) return make_error("minisign signature: made with another key");

  // Declared outside the branch because signed_bytes may point into it until the check below has
  // run.
  std::array<std::uint8_t, 64> digest{};
  const unsigned char* signed_bytes = reinterpret_cast<const unsigned char*>(message.data());
  std::size_t signed_size = message.size();
  if (sig->algorithm == Algorithm::Prehashed) {
    digest = blake2b_512(message);
    signed_bytes = digest.data();
    signed_size = digest.size();
  }
  if (crypto_sign_verify_detached(sig->signature.data(), signed_bytes, signed_size,
                                  key.key.data()) != 0) {
    return make_error("minisign signature: does not match the message");
  }

  // The 64 raw signature bytes, not their Base64, then the comment. Signing them together ties the
  // comment to this one signature, so a comment taken from another signature fails.
  std::string global(sig->signature.begin(), sig->signature.end());
  global += sig->trusted_comment;
  if (crypto_sign_verify_detached(sig->global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0) {
    return make_error("minisign signature: the trusted comment was changed");
  }
  return {};
}

std::string sign(const SecretKey& key, std::string_view message, std::string_view trusted_comment,
                 std::string_view untrusted_comment) {
  sodium_ready();
  const auto digest = blake2b_512(message);
  std::array<std::uint8_t, kSignatureBytes> line{};
  line[0] = 'E';
  line[1] = 'D';
  std::copy(key.id.begin(), key.id.end(), line.begin() + 2);
  // Fills bytes 10 to 73 of the line, after algorithm and id. The null pointer skips the length
  // output, since an Ed25519 signature is 64 bytes.
  crypto_sign_detached(line.data() + 10, nullptr, digest.data(), digest.size(), key.key.data());

  // Must match byte for byte what verify rebuilds, so it can be made once the first signature is
  // in the line.
  std::string global(reinterpret_cast<const char*>(line.data() + 10), 64);
  global += trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
  crypto_sign_detached(global_signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                       key.key.data());

  std::string out;
  out.append(kUntrusted).append(untrusted_comment).append("\n");
  out.append(to_base64(line.data(), line.size())).append("\n");
  out.append(kTrusted).append(trusted_comment).append("\n");
  out.append(to_base64(global_signature.data(), global_signature.size())).append("\n");
  return out;
}

PublicKey public_key_of(const SecretKey& key) {
  PublicKey out;
  out.id = key.id;
  // The secret key's second half already is the public key, so nothing is derived;
  // parse_secret_key has checked that the halves agree.
  std::copy_n(key.key.begin() + 32, 32, out.key.begin());
  return out;
}

}  // namespace lumevo::minisign
