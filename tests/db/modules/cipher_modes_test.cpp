// The five cipher modes of TEncrypt, checked against a plain model of each mode built
// from single-block encryptions of the same cipher, for every cipher and for lengths
// around the block sizes; plus key handling and the failures of a cipher.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "base/bytes.h"
#include "db/modules/cipher/enc_blowfish.h"
#include "db/modules/cipher/enc_gost.h"
#include "db/modules/cipher/enc_twofish.h"
#include "db/modules/hash/hash_sha.h"
#include "hex_util.h"

namespace qv {
namespace {

using TFactory = std::function<std::unique_ptr<TEncrypt>()>;

struct TCipherCase {
  const char* Name;
  // A factory and not an object, because a cipher keeps its key, mode and chaining state; with it
  // each test can create as many fresh ones as it needs.
  TFactory Make;
};

// The order is relied on: the key tests below pick ciphers by index 0, 1 and 2. The names are also
// checked in error messages and shortened for the test names.
const TCipherCase kCiphers[] = {
    {"TEnc_Blowfish", [] { return std::make_unique<TEnc_Blowfish>(); }},
    {"TEnc_Twofish", [] { return std::make_unique<TEnc_Twofish>(); }},
    {"TEnc_Gost", [] { return std::make_unique<TEnc_Gost>(); }},
};

TBytes Pattern(size_t n, uint8_t seed = 1) {
  TBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 37 + (i >> 3));
  return b;
}

// The modes written out literally from their definitions, over E of one block.
class TModeModel {
 public:
  // The cipher stays in ECB mode, where a full block is encrypted by itself, so E and D do not
  // depend on earlier calls. The block size must be known before E is used to derive the initial
  // vector.
  TModeModel(const TFactory& make, const TBytes& key) : FCipher(make()) {
    const TBytes zero(16, 0);
    FCipher->Init(key.data(), key.size(), zero.data());
    FCipher->SetMode(kModeECB);
    FBs = FCipher->BlockSize();
    FIV = E(TBytes(FBs, 0xFF));  // the initial vector when none is given
  }
  // Takes its block by value and works in place on that copy. Callers pass exactly one block,
  // because a partial one would come back unchanged.
  TBytes E(TBytes b) {
    FCipher->EncodeBuffer(b.data(), b.data(), b.size());
    return b;
  }
  TBytes D(TBytes b) {
    FCipher->DecodeBuffer(b.data(), b.data(), b.size());
    return b;
  }
  // The result has the length of the shorter operand, which lets a partial last block be combined
  // with a full block of key stream.
  static TBytes Xor(const TBytes& a, const TBytes& b) {
    TBytes r(std::min(a.size(), b.size()));
    for (size_t i = 0; i < r.size(); ++i) r[i] = a[i] ^ b[i];
    return r;
  }

  TBytes Encode(int mode, const TBytes& in) { return Run(mode, in, true); }
  TBytes Decode(int mode, const TBytes& in) { return Run(mode, in, false); }

 private:
  // f is the feedback block: it starts as the initial vector, and each step leaves in it what the
  // next one needs. Every call starts afresh, which corresponds to calling Done between values on
  // the real cipher.
  TBytes Run(int mode, const TBytes& in, bool enc) {
    TBytes f = FIV, out;
    size_t pos = 0;
    if (mode == kModeCFB8 || mode == kModeOFB8) {
      for (uint8_t x : in) {
        TBytes t = E(f);
        uint8_t y = x ^ t[0];
        out.push_back(y);
        f.erase(f.begin());
        // The register moves up one byte. OFB takes in the key stream byte, CFB the encrypted
        // byte, which is the output y when encoding and the input x when decoding. Both directions
        // therefore run E and never D.
        f.push_back(mode == kModeOFB8 ? t[0] : enc ? y : x);
      }
      return out;
    }
    for (; pos + FBs <= in.size(); pos += FBs) {
      TBytes p(in.begin() + pos, in.begin() + pos + FBs), c;
      if (mode == kModeECB) {
        c = enc ? E(p) : D(p);
      } else if (enc) {
        c = E(Xor(p, f));
        f = mode == kModeDoubleCBC ? Xor(c, f) : c;
      } else {
        c = Xor(D(p), f);
        // When decoding, p is the encrypted block and c the plain one, so the feedback is built
        // from the same bytes as in the encoding branch.
        f = mode == kModeDoubleCBC ? Xor(p, f) : p;
      }
      out.insert(out.end(), c.begin(), c.end());
    }
    TBytes tail(in.begin() + pos, in.end());
    if (!tail.empty()) {
      // The rest that fills no block is XORed with the encrypted feedback, the same step in both
      // directions, while ECB passes it through. With 8-byte blocks, 17 bytes are two blocks and a
      // tail of one byte.
      TBytes t = mode == kModeECB ? tail : Xor(tail, E(f));
      out.insert(out.end(), t.begin(), t.end());
    }
    return out;
  }

  std::unique_ptr<TEncrypt> FCipher;
  size_t FBs;
  TBytes FIV;
};

class CipherModes : public testing::TestWithParam<TCipherCase> {};

TEST_P(CipherModes, MatchModelForEveryModeAndLength) {
  const TBytes key = Pattern(20, 9);
  TModeModel model(GetParam().Make, key);
  auto cipher = GetParam().Make();
  // No vector is given, so the cipher must derive its own, the one the model computes as E of a
  // block of 0xFF.
  cipher->Init(key.data(), key.size(), nullptr);
  for (int mode = 0; mode <= 4; ++mode) {
    cipher->SetMode(uint8_t(mode));
    for (size_t len : {0, 1, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(len) + " bytes");
      const TBytes plain = Pattern(len);
      const TBytes expect = model.Encode(mode, plain);
      TBytes out(len);
      cipher->EncodeBuffer(plain.data(), out.data(), len);
      // Restarts the chaining. Without it the next operation would continue from the feedback this
      // one left and differ from the model.
      cipher->Done();
      EXPECT_EQ(test::ToHex(out), test::ToHex(expect));
      // Checks the model against itself, so that a mistake in its decoding is not blamed on the
      // cipher.
      EXPECT_EQ(test::ToHex(model.Decode(mode, expect)), test::ToHex(plain));

      // In place, and the same value twice gives the same bytes (Done restarts).
      TBytes inPlace = plain;
      cipher->EncodeBuffer(inPlace.data(), inPlace.data(), len);
      cipher->Done();
      EXPECT_EQ(inPlace, out);
      cipher->DecodeBuffer(inPlace.data(), inPlace.data(), len);
      cipher->Done();
      EXPECT_EQ(inPlace, plain);
    }
  }
}

TEST_P(CipherModes, ChainingContinuesAcrossCallsUntilDone) {
  // Feeding a value in pieces that are whole blocks equals one call; this is what the
  // 4096-byte stream chunks rely on.
  auto cipher = GetParam().Make();
  cipher->InitKey("secret");
  const size_t bs = cipher->BlockSize();
  for (int mode = 0; mode <= 4; ++mode) {
    cipher->SetMode(uint8_t(mode));
    const TBytes plain = Pattern(5 * bs + 3);
    TBytes whole(plain.size()), pieces(plain.size());
    cipher->EncodeBuffer(plain.data(), whole.data(), plain.size());
    cipher->Done();
    // The first piece ends on a block boundary and Done is not called before the second, so the
    // feedback carries over. The 3 odd bytes must come in the last piece, because a partial block
    // is treated as the end of the value.
    cipher->EncodeBuffer(plain.data(), pieces.data(), 2 * bs);
    cipher->EncodeBuffer(plain.data() + 2 * bs, pieces.data() + 2 * bs, plain.size() - 2 * bs);
    cipher->Done();
    EXPECT_EQ(whole, pieces) << "mode " << mode;
  }
}

TEST_P(CipherModes, InitKeyUsesTheSha0DigestAsKey) {
  THash_SHA sha;
  sha.CalcString("密码 pass");
  // The digest has 20 bytes; a cipher that takes less would get only its beginning.
  const size_t n = std::min<size_t>(20, GetParam().Make()->MaxKeySize());
  auto byKey = GetParam().Make(), byPassword = GetParam().Make();
  byKey->Init(sha.DigestKey(), n, nullptr);
  byPassword->InitKey("密码 pass");
  const TBytes plain = Pattern(40);
  TBytes a(40), b(40);
  byKey->EncodeBuffer(plain.data(), a.data(), 40);
  byPassword->EncodeBuffer(plain.data(), b.data(), 40);
  EXPECT_EQ(a, b);
}

TEST_P(CipherModes, FailsBeforeInitAndOnUnknownMode) {
  auto cipher = GetParam().Make();
  uint8_t buf[8] = {};
  try {
    cipher->EncodeBuffer(buf, buf, sizeof buf);
    FAIL() << "no exception";
  } catch (const EEncryptException& e) {
    EXPECT_EQ(std::string(e.what()),
              std::string(GetParam().Name) + " 未被初始化，请之前调用 Init() 或者 InitKey()。");
    EXPECT_EQ(e.ErrorCode(), kErrNotInitialized);
  }
  // Even a length of 0 is refused, so the check for a key comes before any look at the data.
  EXPECT_THROW(cipher->DecodeBuffer(buf, buf, 0), EEncryptException);

  cipher->SetMode(kModeOFB8);
  try {
    // The mode can be set before a key is given, and a refused mode must leave the previous one,
    // OFB8, in force.
    cipher->SetMode(5);
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cipher mode 5 is not supported");
  }
  EXPECT_EQ(cipher->GetMode(), kModeOFB8);
}

// Drops the five characters of "TEnc_", so the test names end in Blowfish, Twofish or Gost.
INSTANTIATE_TEST_SUITE_P(All, CipherModes, testing::ValuesIn(kCiphers),
                         [](const auto& info) { return std::string(info.param.Name).substr(5); });

// Keys shorter than the cipher's key size are zero-padded; longer ones are cut.
TEST(CipherKeys, ShortKeysArePaddedAndLongKeysCut) {
  struct TCase {
    const char* Name;
    TFactory Make;
    // Given is the key length passed to one cipher, Same the length that must act alike on the
    // other.
    size_t Given, Same;
  } cases[] = {
      {"Twofish 20 = 24", kCiphers[1].Make, 20, 24},  {"Twofish 17 = 24", kCiphers[1].Make, 17, 24},
      {"Twofish 10 = 16", kCiphers[1].Make, 10, 16},  {"Gost 20 = 32", kCiphers[2].Make, 20, 32},
      {"Blowfish 60 = 56", kCiphers[0].Make, 60, 56}, {"Twofish 40 = 32", kCiphers[1].Make, 40, 32},
  };
  for (const auto& c : cases) {
    TBytes key = Pattern(std::max(c.Given, c.Same), 3);
    // For a short key the added bytes are zeroed: with Twofish 17 = 24, bytes 17 to 23. For a long
    // key the surplus stays as it is, so equal output proves that it was ignored.
    if (c.Same > c.Given) std::fill(key.begin() + c.Given, key.end(), 0);
    auto a = c.Make(), b = c.Make();
    a->Init(key.data(), c.Given, nullptr);
    b->Init(key.data(), c.Same, nullptr);
    const TBytes plain = Pattern(32);
    TBytes x(32), y(32);
    a->EncodeBuffer(plain.data(), x.data(), 32);
    b->EncodeBuffer(plain.data(), y.data(), 32);
    EXPECT_EQ(x, y) << c.Name;
  }
}

}  // namespace
}  // namespace qv
