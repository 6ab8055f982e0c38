// A release checked against signatures that Debian's minisign made: both
// forms verify, and another key, other bytes, damaged Base64, a changed
// trusted comment and a cut file are each refused with a plain sentence.
#include "update/release_signature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/base64.h"
#include "temp_dir.h"

namespace lumevo::update {
namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void spit(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Line `index` (from 0) of a .minisig, changed by `change`.
template <typename Change>
std::string with_line(const std::string& signature, int index, Change change) {
  std::string out;
  std::size_t start = 0;
  for (int i = 0; start < signature.size(); ++i) {
    const std::size_t end = signature.find('\n', start);
    std::string line = signature.substr(start, end - start);
    if (i == index) change(line);
    out += line + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string line_of(const std::string& signature, int index) {
  std::string found;
  with_line(signature, index, [&](std::string& line) { found = line; });
  return found;
}

class ReleaseSignature : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("minisign -v >/dev/null 2>&1") != 0) return;
    dir_ = new testing::TempDir("lumevo-release-sig");
    // A release of a few pieces, so the pieced reading meets a short last piece.
    std::string release;
    for (int i = 0; release.size() < 3 * (1 << 20) + 12345; ++i)
      release += "lumevo release block " + std::to_string(i * 7919) + '\n';
    release += std::string("\0\xff\x1f\x8b", 4);
    spit(dir_->path() / "lumevo-0.5.9.tar.gz", release);
    ok_ = run("minisign -G -W -p a.pub -s a.key >/dev/null") == 0 &&
          run("minisign -G -W -p b.pub -s b.key >/dev/null") == 0 &&
          run("minisign -S -s a.key -m lumevo-0.5.9.tar.gz -x prehashed.minisig "
              "-t 'lumevo 0.5.9 linux-x86_64' </dev/null >/dev/null") == 0 &&
          run("minisign -S -l -s a.key -m lumevo-0.5.9.tar.gz -x legacy.minisig "
              "</dev/null >/dev/null") == 0 &&
          run("minisign -S -s b.key -m lumevo-0.5.9.tar.gz -x other-key.minisig "
              "</dev/null >/dev/null") == 0 &&
          // The reference check, so the fixture itself is known good.
          run("minisign -Vq -p a.pub -m lumevo-0.5.9.tar.gz -x prehashed.minisig") == 0 &&
          run("minisign -Vq -p a.pub -m lumevo-0.5.9.tar.gz -x legacy.minisig") == 0;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (dir_ == nullptr) GTEST_SKIP() << "minisign is not installed";
    ASSERT_TRUE(ok_) << "minisign could not make the fixture";
    auto key = parse_update_key(slurp(path("a.pub")));
    ASSERT_TRUE(key) << key.error().message;
    key_ = *key;
  }

  static int run(const std::string& command) {
    return std::system(("cd '" + dir_->path().string() + "' && " + command).c_str());
  }
  static std::filesystem::path path(const char* name) { return dir_->path() / name; }
  std::string signature(const char* name) { return slurp(path(name)); }

  static inline testing::TempDir* dir_ = nullptr;
  static inline bool ok_ = false;
  minisign::PublicKey key_;
};

TEST_F(ReleaseSignature, BothFormsThatMinisignMakesVerify) {
  const std::filesystem::path release = path("lumevo-0.5.9.tar.gz");
  for (const char* name : {"prehashed.minisig", "legacy.minisig"}) {
    const Result<void> checked = verify_release_file(key_, release, signature(name));
    EXPECT_TRUE(checked) << name << ": " << checked.error().message;
  }
}

TEST_F(ReleaseSignature, EachFaultIsRefusedSayingWhich) {
  const std::filesystem::path release = path("lumevo-0.5.9.tar.gz");
  const std::string bytes = slurp(release);
  std::string flipped = bytes;
  flipped[bytes.size() / 2] ^= 1;
  spit(path("flipped.tar.gz"), flipped);
  spit(path("cut.tar.gz"), bytes.substr(0, bytes.size() - 1));
  spit(path("longer.tar.gz"), bytes + "x");

  const std::string pre = signature("prehashed.minisig");
  const std::string legacy = signature("legacy.minisig");
  // B's signature under A's key id: the id check passes, the signature must not.
  const std::string a_id = base64_decode(line_of(pre, 1))->substr(2, 8);
  const std::string b_under_a_id =
      with_line(signature("other-key.minisig"), 1, [&](std::string& line) {
        std::string raw = *base64_decode(line);
        raw.replace(2, 8, a_id);
        line = base64_encode(raw);
      });

  struct Case {
    const char* name;
    std::filesystem::path file;
    std::string signature;
    const char* says;
  };
  const Case cases[] = {
      {"another key", release, signature("other-key.minisig"), "another key"},
      {"another key under our id", release, b_under_a_id, "does not match"},
      {"one byte changed", path("flipped.tar.gz"), pre, "does not match"},
      {"one byte changed, legacy", path("flipped.tar.gz"), legacy, "does not match"},
      {"cut short", path("cut.tar.gz"), pre, "does not match"},
      {"one byte longer", path("longer.tar.gz"), pre, "does not match"},
      {"cut short, legacy", path("cut.tar.gz"), legacy, "does not match"},
      {"damaged Base64", release, with_line(pre, 1, [](std::string& l) { l[20] = '!'; }),
       "could not be read"},
      {"signature bits changed", release,
       with_line(pre, 1, [](std::string& l) { l[40] = l[40] == 'A' ? 'B' : 'A'; }),
       "does not match"},
      {"trusted comment changed", release,
       with_line(pre, 2, [](std::string& l) { l.replace(l.find("0.5.9"), 5, "0.6.0"); }),
       "changed after"},
      {"global signature damaged", release,
       with_line(pre, 3, [](std::string& l) { l[10] = l[10] == 'A' ? 'B' : 'A'; }),
       "changed after"},
      {"no trusted comment line", release, with_line(pre, 2, [](std::string& l) { l = "x"; }),
       "could not be read"},
      {"empty signature", release, "", "could not be read"},
      {"missing file", path("absent.tar.gz"), pre, "could not be read"},
  };
  for (const Case& c : cases) {
    const Result<void> checked = verify_release_file(key_, c.file, c.signature);
    ASSERT_FALSE(checked) << c.name;
    EXPECT_NE(checked.error().message.find(c.says), std::string::npos)
        << c.name << ": " << checked.error().message;
  }
}

TEST_F(ReleaseSignature, TheBuiltInKeyIsBase64OfThePublicKeyFile) {
  const std::string pub = slurp(path("a.pub"));
  const std::string stored = base64_encode(pub);
  EXPECT_EQ(stored.size(), 152u);
  auto key = parse_update_key(stored);
  ASSERT_TRUE(key) << key.error().message;
  EXPECT_EQ(key->key, key_.key);
  EXPECT_EQ(key->id, key_.id);
  // The key line alone, as `minisign -P` takes it.
  auto line = parse_update_key(pub.substr(pub.find('\n') + 1));
  ASSERT_TRUE(line) << line.error().message;
  EXPECT_EQ(line->key, key_.key);

  for (const std::string& bad : {std::string("not base64!"), stored.substr(0, 100),
                                 base64_encode("untrusted comment: x\nRWQ\n"), std::string()}) {
    EXPECT_FALSE(parse_update_key(bad)) << bad;
  }
}

}  // namespace
}  // namespace lumevo::update
