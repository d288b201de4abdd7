// Versions, and what a manifest must be for its files to be trusted.
#include "launcher/manifest.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace brenvox::gavrotti {
namespace {

// Covers the ordering and parsing of versions, the signed manifest text and the hex conversion it
// relies on. The manifest tests share a fixture that makes a new key pair for each test:
// with_signature signs a body exactly as it stands, and verify checks the text with the matching
// public key. Malformed bodies therefore arrive with a good signature and must be refused for
// their content, while the signature test starts from an accepted manifest and alters it.
TEST(VersionTest, ComparesNumbersPartByPart) {
  struct Case {
    const char* lower;
    const char* higher;
  } cases[] = {{"5.2.9", "5.2.10"}, {"5.9", "5.10"}, {"4.99.99", "5"}, {"1.0.0", "1.0.0.1"}};
  // As text "5.2.10" would sort before "5.2.9"; as numbers 10 is above 9. In 4.99.99 against 5 the
  // first part decides, whatever follows it.
  for (const auto& c : cases) EXPECT_LT(*parse_version(c.lower), *parse_version(c.higher)) << c.lower;
  EXPECT_EQ(*parse_version("5.2"), *parse_version("5.2.0"));
  // The leading zero is accepted on reading and gone when the version is written.
  EXPECT_EQ(parse_version("05.2.10")->to_string(), "5.2.10");
}

TEST(VersionTest, RefusesWhatIsNotADottedNumber) {
  // Four parts are accepted in the test above, so 1.2.3.4.5 is one too many. The ten digits of
  // 1234567890 are refused although each is a valid digit.
  for (const char* text : {"", ".", "5.", ".5", "5..2", "5.2a", "v5", "1.2.3.4.5", "1234567890",
                           "5 .2", "-1"})
    EXPECT_FALSE(parse_version(text)) << text;
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override { make_key_pair(&public_key_, &secret_key_); }

  // Any body, with a good signature over exactly its bytes.
  std::string with_signature(const std::string& body) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(body.data()),
                         body.size(), secret_key_.data());
    // The signature line follows the body and is not itself signed. A body that isn't empty has to
    // end in a newline, or this line would run into its last one.
    return body + "signature " + to_hex(signature, sizeof signature) + "\n";
  }
  std::optional<Manifest> verify(const std::string& text) {
    // Cleared first, so a failed assertion never prints the reason of an earlier call.
    reason_.clear();
    return verify_manifest(text, public_key_, &reason_);
  }

  PublicKey public_key_{};
  SecretKey secret_key_{};
  std::string reason_;
};

// 64 hex digits stand for the 32 bytes of a SHA-256 digest. Tests drop one digit or use 'g' to get
// a digest of the wrong length or with an invalid digit.
const std::string kDigest(64, 'a');

TEST_F(ManifestTest, WrittenManifestReadsBack) {
  Manifest manifest;
  manifest.version = *parse_version("5.2.1");
  ManifestEntry entry{"Tavrel.exe", 1048576, {}};
  // One byte that isn't zero tells a digest that was read back from one left at its initial zeros.
  entry.sha256[0] = 0xAB;
  manifest.files = {entry, {"Tavrel.zip", 0, {}}};

  auto read = verify(write_signed_manifest(manifest, secret_key_));

  ASSERT_TRUE(read) << reason_;
  EXPECT_EQ(read->version.to_string(), "5.2.1");
  ASSERT_EQ(read->files.size(), 2u);
  EXPECT_EQ(read->find("Tavrel.exe")->size, 1048576u);
  EXPECT_EQ(read->find("Tavrel.exe")->sha256, entry.sha256);
  EXPECT_EQ(read->find("Tavrel.zip")->size, 0u);
  // Names are matched with their case: the entry is Tavrel.exe, so tavrel.exe finds nothing.
  EXPECT_EQ(read->find("tavrel.exe"), nullptr);
}

TEST_F(ManifestTest, SignatureMustCoverEveryByteWithTheSiteKey) {
  std::string good = with_signature("version 5.2.1\nfile Tavrel.exe 10 " + kDigest + "\n");
  ASSERT_TRUE(verify(good)) << reason_;

  PublicKey other_public;
  SecretKey other_secret;
  make_key_pair(&other_public, &other_secret);
  std::string reason;
  EXPECT_FALSE(verify_manifest(good, other_public, &reason));

  // The places are the first letter of "version", the dot after the 5, the size and the last byte
  // of the signature, so both the signed text and the signature are altered.
  for (std::size_t at : {std::size_t{0}, std::size_t{9}, good.find("10"), good.size() - 3}) {
    std::string changed = good;
    // The replacement always differs from what was there: a '1' becomes '2', anything else becomes
    // '1'. The size 10 turns into 20, which would still parse, so only the signature can expose
    // it.
    changed[at] = changed[at] == '1' ? '2' : '1';
    EXPECT_FALSE(verify(changed)) << "byte " << at;
  }
  EXPECT_FALSE(verify(good.substr(0, good.find("signature"))));  // no signature line
  // One byte over the limit.
  EXPECT_FALSE(verify(std::string(kMaxManifestBytes + 1, '\n')));
}

TEST_F(ManifestTest, SignedButMalformedBodiesAreRefused) {
  // Well formed in itself, so a body built around it is refused for what is added, missing or
  // repeated.
  const std::string file = "file Tavrel.exe 10 " + kDigest + "\n";
  for (const std::string& body : {
           std::string(""),
           file,                                                   // no version
           "version five\n" + file,
           "version 5\nversion 6\n" + file,
           "version 5\nfile Tavrel.exe -1 " + kDigest + "\n",
           "version 5\nfile Tavrel.exe 10x " + kDigest + "\n",
           "version 5\nfile Tavrel.exe 10 " + kDigest.substr(1) + "\n",
           "version 5\nfile Tavrel.exe 10 " + std::string(64, 'g') + "\n",
           "version 5\nfile ../tavrel 10 " + kDigest + "\n",       // names a path
           "version 5\nfile a/b 10 " + kDigest + "\n",
           "version 5\n" + file + file,                            // twice
           "version 5\n" + file + "run /bin/sh\n",                 // unknown line
           "version 5\r\n" + file,
       })
    EXPECT_FALSE(verify(with_signature(body))) << body;
}

TEST(HexTest, RoundTripsAndRefusesWrongLengthsAndDigits) {
  unsigned char bytes[2];
  // Both cases are read, but to_hex writes lower case: aB0f becomes the bytes AB 0F and comes back
  // as ab0f.
  EXPECT_TRUE(from_hex("aB0f", bytes, 2));
  EXPECT_EQ(to_hex(bytes, 2), "ab0f");
  // Two bytes need exactly four digits; three and six are both refused, so spare digits are not
  // ignored.
  EXPECT_FALSE(from_hex("ab0", bytes, 2));
  EXPECT_FALSE(from_hex("ab0fa0", bytes, 2));
  EXPECT_FALSE(from_hex("ab0z", bytes, 2));
}

}  // namespace
}  // namespace brenvox::gavrotti
