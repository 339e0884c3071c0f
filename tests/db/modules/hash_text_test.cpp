// Digest text forms, the password digest and incremental hashing.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include "db/modules/hash/hash_checksum.h"
#include "db/modules/hash/hash_sha.h"
#include "db/modules/hashes.h"
#include "hex_util.h"

namespace qv {
namespace {

TEST(DigestText, Base64FormDropsTrailingZeroDigits) {
  struct {
    std::string BytesHex, Text;
  } cases[] = {
      {"40", "Q=="},         // not "QA=="
      {"616263", "YWJj"},    // "abc"
      {"000000", ""},        // a zero group writes nothing
      {"", ""},              //
      {"0000", "="},         // nothing of the group, then the padding mark
      {"00000001", "AQ=="},  // a zero group inside the value writes nothing too
      {"0001", "AAE="},      // zero digits before a set bit are written
      {"FFFF", "//8="},
      {"400000", "Q"},
  };
  for (const auto& c : cases) {
    auto b = test::FromHex(c.BytesHex);
    EXPECT_EQ(Base64FormText(b.data(), b.size()), c.Text) << c.BytesHex;
  }
}

TEST(DigestText, FormatsSelectHexBase64OrRawBytes) {
  const uint8_t d[] = {0x00, 0xAB, 0x40, 0x0F};
  EXPECT_EQ(DigestText(d, 4, kDigestHex), "00AB400F");
  EXPECT_EQ(DigestText(d, 4, kDigestBase64), "AKtDw==");
  EXPECT_EQ(DigestText(d, 4, kDigestDefault), "AKtDw==");
  EXPECT_EQ(DigestText(d, 4, 8), std::string("\x00\xAB\x40\x0F", 4));
}

TEST(PasswordDigest, IsSha0InBase64Form) {
  // SHA-0("abc") = 0164B8A9 14CD2A5E 74C4F7FF 082C4D97 F1EDF880.
  EXPECT_EQ(PasswordDigestText("abc"), "AWS4qRTNKl50xPf/CCxNl/Ht+I=");
  EXPECT_LE(PasswordDigestText("一个很长的密码 with ASCII too").size(), 28u);

  // A digest text made with SHA-1 does not match.
  uint8_t sha1[20];
  gcry_md_hash_buffer(GCRY_MD_SHA1, sha1, "abc", 3);
  EXPECT_NE(PasswordDigestText("abc"), Base64FormText(sha1, 20));
}

TEST(Hashing, PiecesGiveTheSameDigestAsOneCall) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
  THash_SHA sha;
  THash_CRC32 crc;
  for (THash* h : std::initializer_list<THash*>{&sha, &crc}) {
    const std::string whole = h->CalcBuffer(data.data(), data.size(), kDigestHex);
    for (size_t piece : {1, 55, 63, 64, 65, 200}) {
      h->Init();
      for (size_t pos = 0; pos < data.size(); pos += piece)
        h->Calc(data.data() + pos, std::min(piece, data.size() - pos));
      h->Done();
      EXPECT_EQ(h->DigestStr(kDigestHex), whole) << "pieces of " << piece;
    }
  }
}

TEST(Hashing, Crc32CoversWholeBuffersOfAnyLength) {
  EXPECT_EQ(Crc32Checksum(nullptr, 0), 0u);
  // 65536 bytes: the checksum of the whole equals the checksum continued over halves.
  std::vector<uint8_t> data(65536, 0x5A);
  data.back() = 1;
  THash_CRC32 h;
  h.Init();
  h.Calc(data.data(), 32768);
  h.Calc(data.data() + 32768, 32768);
  h.Done();
  const uint32_t whole = Crc32Checksum(data.data(), data.size());
  EXPECT_EQ(test::ToHex(h.DigestKey(), 4),
            test::ToHex(std::vector<uint8_t>{uint8_t(whole >> 24), uint8_t(whole >> 16),
                                             uint8_t(whole >> 8), uint8_t(whole)}));
  data.back() = 2;  // the last byte counts
  EXPECT_NE(Crc32Checksum(data.data(), data.size()), whole);
}

}  // namespace
}  // namespace qv
