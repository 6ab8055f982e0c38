// Minisign signatures (Ed25519), read and written the way the minisign tool
// does, so a key made with `minisign -G` signs what the app trusts, and a
// signature the app's tools make verifies with `minisign -V`. Used for the
// lesson list and, later, the application's installers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace lumevo::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId id{};
  std::array<std::uint8_t, 32> key{};
};

struct SecretKey {
  KeyId id{};
  std::array<std::uint8_t, 64> key{};  // libsodium's Ed25519 secret key (seed and public key)
};

// "Ed" signs the message itself; "ED" signs its BLAKE2b-512 digest, which is
// what minisign makes by default.
enum class Algorithm { Plain, Prehashed };

struct Signature {
  Algorithm algorithm = Algorithm::Prehashed;
  KeyId id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};  // over signature + trusted comment
};

// The Base64 line of a public key, or a whole minisign.pub (comment line, then
// the key line).
Result<PublicKey> parse_public_key(std::string_view text);

// An unencrypted minisign secret key file (`minisign -G -W`). A key protected
// by a password is refused with a message that says how to make one that is not.
Result<SecretKey> parse_secret_key(std::string_view text);

// The four lines of a .minisig file.
Result<Signature> parse_signature(std::string_view text);

// Checks the key id, the signature of the message and the global signature of
// the trusted comment; the error says which failed.
Result<void> verify(const PublicKey& key, std::string_view message,
                    std::string_view signature_text);

// A prehashed ("ED") signature in minisign's four-line text. Comments must be
// one line each.
std::string sign(const SecretKey& key, std::string_view message, std::string_view trusted_comment,
                 std::string_view untrusted_comment = "signature from lumevo secret key");

// The public half of a secret key, for checks and tests.
PublicKey public_key_of(const SecretKey& key);

}  // namespace lumevo::minisign
