// Base64 and minisign keys and signatures: the key built into the app, a developer's
// secret key file, and the signature that arrives with every lesson list.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "core/minisign.h"

namespace {

namespace minisign = lumevo::minisign;

// A fixed key, so a signature the fuzzer makes from the seed can verify.
const minisign::SecretKey& secret() {
  static const minisign::SecretKey key = [] {
    minisign::SecretKey k;
    for (std::size_t i = 0; i < k.id.size(); ++i) k.id[i] = static_cast<std::uint8_t>(i + 1);
    unsigned char seed[crypto_sign_SEEDBYTES];
    for (std::size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(7 * i + 3);
    unsigned char public_half[crypto_sign_PUBLICKEYBYTES];
    if (sodium_init() < 0 || crypto_sign_seed_keypair(public_half, k.key.data(), seed) != 0)
      __builtin_trap();
    return k;
  }();
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Keys and signatures have one spelling: what decodes encodes back the same.
  if (auto bytes = lumevo::base64_decode(text); bytes && lumevo::base64_encode(*bytes) != text)
    __builtin_trap();
  if (lumevo::base64_decode(lumevo::base64_encode(text)) != std::string(text)) __builtin_trap();
  if (auto key = minisign::parse_public_key(text)) {
    (void)minisign::verify(*key, "message", text);
  }
  (void)minisign::parse_secret_key(text);
  if (auto signature = minisign::parse_signature(text)) {
    (void)signature->trusted_comment.size();
  }
  // Any text as a signature of a fixed message, and the message split off the
  // input's first line as what a valid signature is made over.
  static const minisign::PublicKey key = minisign::public_key_of(secret());
  if (minisign::verify(key, "lesson list", text)) {
    // Only a signature made with the secret key may verify; the fuzzer cannot
    // forge one, so reaching here is a fault.
    __builtin_trap();
  }
  const std::size_t line = text.find('\n');
  const std::string_view message = text.substr(0, line);
  const std::string comment(text.substr(line == std::string_view::npos ? text.size() : line + 1));
  if (comment.find_first_of("\r\n") == std::string::npos) {
    const std::string made = minisign::sign(secret(), message, comment);
    auto checked = minisign::verify(key, message, made);
    if (!checked) __builtin_trap();
    if (auto parsed = minisign::parse_signature(made);
        !parsed || parsed->trusted_comment != comment)
      __builtin_trap();
  }
  return 0;
}
