#include "core/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace lumevo {

// The store and the service name files by these digests, so both must give
// the standard ones, whether the bytes come whole or in pieces.
TEST(Sha256, GivesTheStandardDigestWholeOrInPieces) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sha256_hex(c.bytes), c.digest);
    Sha256 pieces;
    for (std::size_t at = 0; at < c.bytes.size(); at += 4093)
      pieces.update(std::string_view(c.bytes).substr(at, 4093));
    EXPECT_EQ(pieces.hex(), c.digest);
  }
}

TEST(Sha256, StartsAgainAfterEachDigestAndOnReset) {
  Sha256 digest;
  digest.update("abc");
  ASSERT_EQ(digest.hex(), sha256_hex("abc"));
  digest.update("xyz");
  digest.reset();
  digest.update("abc");
  EXPECT_EQ(digest.hex(), sha256_hex("abc"));
}

}  // namespace lumevo
