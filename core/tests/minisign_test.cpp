/*
 * Holds the minisign module to the real tool's output: stored signatures must verify, altered ones
 * must fail, and a minisign key must sign text that its public key accepts. The stored key pair
 * and signatures belong together and cover "hello\n", so replacing one means replacing the others.
 * The last test runs the installed tool in a temporary folder and checks both directions.
 */
#include "core/minisign.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace lumevo::minisign {
namespace {

// A key made by minisign 0.11 with `minisign -G -W`, and its public key.
constexpr std::string_view kSecretKeyFile =
    "untrusted comment: minisign encrypted secret key\n"
    "RWQAAEIyAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAEzEl8WYFBAuBdvV5duXtmJ"
    "WlBKPiFYxrIQ4k"
    "OdKsXNwSluvTiM7/B0sk1/9zmI/GqMjavnIY/D/"
    "LLU5xRT9ejzaOqRLtMmWeAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n";
constexpr std::string_view kPublicKeyLine =
    "RWQTMyn1lgpQaEsk1/9zmI/GqMjavnIY/D/LLU5xRT9ejzaOqRLtMmWe";
// Signatures of "hello\n" that minisign made with that key: legacy and prehashed.
constexpr std::string_view kLegacySignature =
    "untrusted comment: signature from minisign secret key\n"
    "RWQTMyn1lgpQaGivXFUrWLt//"
    "Q5tEQfD1AT6X6UmP9Nqdx3njsBICgg8gAMUiDxsNOmy5oaS76H7km5XlfBkuBffqGHX2oba3wQ=\n"
    "trusted comment: timestamp:1797320188\tfile:m.txt\n"
    "tftFeBhapg3cqnSVS3tliQDsC4T0dgYDpj7deTX6AnGH/fBrrqNhfeN7SJGMKE3n/e77ep3xBg14SX//gANqAA==\n";
constexpr std::string_view kPrehashedSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUQTMyn1lgpQaH4DPB/jLBs5de94+m/Q9wTPJfM4v6Nh15U/"
    "fGkoZ6x4rkYs0XEDCSVj3onCRk2j9xlK+P9xOFyJLXKkH+IX7QU=\n"
    "trusted comment: timestamp:1797320188\tfile:m.txt\thashed\n"
    "d5pxgmev0RLi3JpMG1nJ9/W++PGdpB+1pqIuHDh05G4+67w8Siv75TyAcHVXxCJjLQh8oYLzeTPmV4t1MSGICg==\n";

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  // from must occur in text: a find that misses gives npos, and replace then throws
  // std::out_of_range. The test fails loudly that way, where unaltered text could mislead it.
  out.replace(out.find(from), from.size(), to);
  return out;
}

TEST(Minisign, VerifiesWhatMinisignSignedInBothAlgorithms) {
  auto key = parse_public_key(kPublicKeyLine);
  // ASSERT leaves the test here on failure; reading *key from a Result that holds an Error would
  // throw.
  ASSERT_TRUE(key) << key.error().message;
  // The two calls take both paths through verify: the raw message, then its 64-byte digest.
  EXPECT_TRUE(verify(*key, "hello\n", kLegacySignature));
  EXPECT_TRUE(verify(*key, "hello\n", kPrehashedSignature));
  // The whole .pub file reads as the line alone.
  auto from_file = parse_public_key("untrusted comment: minisign public key 68500A96F5293313\n" +
                                    std::string(kPublicKeyLine) + "\n");
  ASSERT_TRUE(from_file);
  EXPECT_EQ(from_file->key, key->key);
}

// Each change to what was signed, or to the signature, is refused.
TEST(Minisign, RefusesEveryAlteration) {
  auto key = parse_public_key(kPublicKeyLine);
  ASSERT_TRUE(key);
  auto other = parse_secret_key(kSecretKeyFile);
  ASSERT_TRUE(other);
  // The flipped bit leaves the key bytes alone, so a signature made with it can be refused by the
  // id comparison alone.
  other->id[0] ^= 1;  // the same key under another id
  struct Case {
    const char* name;
    std::string message;
    std::string signature;
  };
  // The cases stop at different checks. A changed trusted comment passes the message check and
  // fails the global one. Without the global signature three lines are left where four are needed.
  // The empty signature line still counts as a line, but decodes to 0 bytes, not 74, and must be
  // refused before its first bytes are read.
  const Case cases[] = {
      {"message changed", "hello!\n", std::string(kPrehashedSignature)},
      {"legacy message changed", "Hello\n", std::string(kLegacySignature)},
      {"trusted comment changed", "hello\n",
       replaced(kPrehashedSignature, "file:m.txt", "file:n.txt")},
      {"algorithm switched", "hello\n", replaced(kPrehashedSignature, "RUQTMyn1", "RWQTMyn1")},
      {"another key id", "hello\n", sign(*other, "hello\n", "c")},
      {"global signature missing", "hello\n",
       std::string(kPrehashedSignature.substr(0, kPrehashedSignature.rfind("d5px")))},
      {"not a signature", "hello\n", "hello"},
      {"empty", "hello\n", ""},
      {"empty signature line", "hello\n",
       "untrusted comment: c\n\ntrusted comment: c\n" + std::string(88, 'A') + "\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(verify(*key, c.message, c.signature)) << c.name;
}

TEST(Minisign, SignsWithAMinisignKeyWhatItsPublicKeyVerifies) {
  auto secret = parse_secret_key(kSecretKeyFile);
  ASSERT_TRUE(secret) << secret.error().message;
  auto pub = parse_public_key(kPublicKeyLine);
  ASSERT_TRUE(pub);
  // public_key_of copies the secret key's second half, so this also checks the offsets both
  // parsers use.
  EXPECT_EQ(public_key_of(*secret).key, pub->key);
  EXPECT_EQ(public_key_of(*secret).id, pub->id);

  // The tab in the comment must come through signing and parsing unchanged, as minisign's own
  // comments hold tabs.
  const std::string text = sign(*secret, "a list\n", "timestamp:1\tfile:list");
  EXPECT_TRUE(verify(*pub, "a list\n", text));
  auto parsed = parse_signature(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->algorithm, Algorithm::Prehashed);
  EXPECT_EQ(parsed->trusted_comment, "timestamp:1\tfile:list");
}

TEST(Minisign, RefusesKeysItCannotUse) {
  // The same key as minisign writes it with a password (scrypt): a service
  // could not type one, so it is refused with a way out.
  auto encrypted = parse_secret_key(replaced(kSecretKeyFile, "RWQAAEIy", "RWRTY0Iy"));
  ASSERT_FALSE(encrypted);
  // Looks for the command in the message, since the advice is what an operator needs from this
  // error.
  EXPECT_NE(encrypted.error().message.find("minisign -G -W"), std::string::npos)
      << encrypted.error().message;

  // One digit differs, yet the line is still valid Base64 of the right size, so the refusal has to
  // come from the checks made after decoding.
  const std::string damaged = replaced(kSecretKeyFile, "EzEl8WYFBAuBdvV5", "EzFp6VCRESvTajT9");
  EXPECT_FALSE(parse_secret_key(damaged));
  // A single line, where a secret key file needs a comment line and a key line.
  EXPECT_FALSE(parse_secret_key(kPublicKeyLine));
  // Sixteen valid digits decode to 12 bytes, not the 42 of a public key.
  EXPECT_FALSE(parse_public_key("RWQTMyn1lgpQaEsk"));
  EXPECT_FALSE(parse_public_key(""));
}

// The installed minisign tool and this module read each other's work.
TEST(Minisign, WorksWithTheMinisignTool) {
  // A shell that cannot find the command also returns a non-zero status, which leads to the skip.
  if (std::system("minisign -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
  const testing::TempDir temp("lumevo-minisign");
  const std::filesystem::path& dir = temp.path();
  const auto run = [&](const std::string& command) {
    // Each std::system call starts a new shell, so the cd has to be repeated for the relative
    // names to work.
    return std::system(("cd " + dir.string() + " && " + command).c_str());
  };
  const auto slurp = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };

  ASSERT_EQ(run("minisign -G -W -p k.pub -s k.key >/dev/null"), 0);
  auto secret = parse_secret_key(slurp("k.key"));
  ASSERT_TRUE(secret) << secret.error().message;
  auto pub = parse_public_key(slurp("k.pub"));
  ASSERT_TRUE(pub) << pub.error().message;

  // The temporary stream closes at the end of the statement, so the bytes are on file before
  // minisign reads them.
  std::ofstream(dir / "list.txt", std::ios::binary) << "abc 3 subjects/a.js\n";
  std::ofstream(dir / "list.txt.minisig", std::ios::binary)
      << sign(*secret, "abc 3 subjects/a.js\n", "ours");
  // Without -x the tool looks for list.txt.minisig beside the file, which is why the signature was
  // written under that name.
  EXPECT_EQ(run("minisign -Vm list.txt -p k.pub >/dev/null"), 0);

  // With /dev/null as input, a prompt would meet end of file and not hang the test.
  ASSERT_EQ(run("minisign -S -s k.key -m list.txt -x theirs.minisig </dev/null >/dev/null"), 0);
  EXPECT_TRUE(verify(*pub, "abc 3 subjects/a.js\n", slurp("theirs.minisig")));
  // One changed digit in the listed size is enough to break the tool's signature.
  EXPECT_FALSE(verify(*pub, "abc 4 subjects/a.js\n", slurp("theirs.minisig")));
}

}  // namespace
}  // namespace lumevo::minisign
