// Published known-answer values, kept in tests/data/vectors/*.vec (blocks of
// "Key = ", "In = ", "Out = " hex lines, "#" comments), run by one table-driven test.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "db/modules/cipher/enc_blowfish.h"
#include "db/modules/cipher/enc_gost.h"
#include "db/modules/cipher/enc_twofish.h"
#include "db/modules/hash/hash_checksum.h"
#include "db/modules/hash/hash_sha.h"
#include "db/modules/hashes.h"
#include "hex_util.h"

namespace qv {
namespace {

using test::FromHex;
using test::ToHex;
using TVector = std::map<std::string, std::string>;

// A blank line or a "#" line ends the current block, so a comment between two keys of one block
// would split it. Within a block a repeated key keeps its last value.
std::vector<TVector> ReadVectors(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA) + "/vectors/" + name);
  if (!in) throw std::runtime_error("missing vector file " + name);
  std::vector<TVector> all;
  TVector cur;
  std::string line;
  auto flush = [&] {
    // The empty check lets several blank or comment lines follow each other without adding empty
    // blocks.
    if (!cur.empty()) all.push_back(cur);
    cur.clear();
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      flush();
      continue;
    }
    auto eq = line.find('=');
    // Text of spaces alone becomes empty: the first erase clears it, then npos + 1 wraps to 0. An
    // "Out" or "In" with no value therefore reads as "".
    auto trim = [](std::string s) {
      s.erase(0, s.find_first_not_of(' '));
      s.erase(s.find_last_not_of(" \r") + 1);
      return s;
    };
    cur[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  // The last block may end with the file instead of a blank line.
  flush();
  return all;
}

// One block under a given key: Init with an explicit vector and ECB mode leaves only
// the primitive.
template <class TCipher>
std::string CipherCheck(const TVector& v) {
  // at() throws when a block lacks one of the keys, so a misspelled key can't pass as empty input.
  auto key = FromHex(v.at("Key")), in = FromHex(v.at("In")), out = FromHex(v.at("Out"));
  TCipher c;
  const std::vector<uint8_t> iv(c.BlockSize(), 0);
  c.Init(key.data(), key.size(), iv.data());
  c.SetMode(kModeECB);
  std::vector<uint8_t> buf(in.size());
  c.EncodeBuffer(in.data(), buf.data(), in.size());
  std::string errors;
  if (buf != out) errors += "encrypt gave " + ToHex(buf) + "; ";
  // Decrypts the published Out, not the bytes just produced, so each direction is judged alone.
  // The buffer is sized from In and reused here, so In and Out must have the same length.
  c.DecodeBuffer(out.data(), buf.data(), out.size());
  if (buf != in) errors += "decrypt gave " + ToHex(buf) + "; ";
  return errors;
}

// An empty result means a match, as in the other check functions. The digest is compared as text,
// so Out must be written in upper case.
template <class THashClass>
std::string HashCheck(const TVector& v) {
  auto in = FromHex(v.at("In"));
  THashClass h;
  std::string got = h.CalcBuffer(in.data(), in.size(), kDigestHex);
  return got == v.at("Out") ? "" : "digest " + got;
}

// Checks the plain function as a number and the hash class as text; the text comparison also
// covers byte order and leading zeros.
std::string Crc32Check(const TVector& v) {
  auto in = FromHex(v.at("In"));
  uint32_t got = Crc32Checksum(in.data(), in.size());
  THash_CRC32 h;
  std::string text = h.CalcBuffer(in.data(), in.size(), kDigestHex);
  std::string errors;
  if (got != std::stoul(v.at("Out"), nullptr, 16))
    errors += "checksum " + std::to_string(got) + "; ";
  if (text != v.at("Out")) errors += "digest text " + text + "; ";
  return errors;
}

// GOST R 34.11-94 over a message, with TEnc_Gost as its block cipher. Numbers are
// 32-byte arrays, lowest byte first.
using TBlock256 = std::array<uint8_t, 32>;

// One step of a shift register of sixteen 16-bit words: each word moves down one place, and the
// top word becomes the XOR of old words 0, 1, 2, 3, 12 and 15.
TBlock256 Psi(const TBlock256& y) {
  TBlock256 r;
  std::memmove(r.data(), y.data() + 2, 30);
  for (int b = 0; b < 2; ++b)
    r[30 + b] = y[b] ^ y[2 + b] ^ y[4 + b] ^ y[6 + b] ^ y[24 + b] ^ y[30 + b];
  return r;
}

// Moves the upper three 8-byte groups down one place; the top group becomes the XOR of the old
// lowest two.
TBlock256 A(const TBlock256& y) {
  TBlock256 r;
  std::memcpy(r.data(), y.data() + 8, 24);
  for (int i = 0; i < 8; ++i) r[24 + i] = y[i] ^ y[8 + i];
  return r;
}

// Transposes the bytes, read as 4 rows of 8: w[1] goes to k[4] and w[8] to k[1].
TBlock256 P(const TBlock256& w) {
  TBlock256 k;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) k[i + 4 * j] = w[8 * i + j];
  return k;
}

TBlock256 Xor(TBlock256 a, const TBlock256& b) {
  for (int i = 0; i < 32; ++i) a[i] ^= b[i];
  return a;
}

// Compresses one block m into the hash state h. Four keys made from h and m each encrypt 8 bytes
// of h, then the result is mixed with m and h again.
TBlock256 Step(const TBlock256& h, const TBlock256& m) {
  static const TBlock256 kC3 = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF,
                                0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00,
                                0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF};
  TBlock256 u = h, v = m, s;
  for (int j = 0; j < 4; ++j) {
    // The first key uses h and m unchanged. Later keys advance u once and v twice, and only the
    // third one takes in the constant.
    if (j > 0) {
      u = A(u);
      if (j == 2) u = Xor(u, kC3);
      v = A(A(v));
    }
    TBlock256 key = P(Xor(u, v));
    TEnc_Gost gost;
    const uint8_t iv[8] = {};
    gost.Init(key.data(), key.size(), iv);
    gost.SetMode(kModeECB);
    gost.EncodeBuffer(h.data() + 8 * j, s.data() + 8 * j, 8);
  }
  // The order and the counts 12, 1 and 61 are part of the algorithm: m enters after the first 12
  // rounds, h after one more.
  TBlock256 r = s;
  for (int i = 0; i < 12; ++i) r = Psi(r);
  r = Psi(Xor(m, r));
  r = Xor(h, r);
  for (int i = 0; i < 61; ++i) r = Psi(r);
  return r;
}

// Adds modulo 2^256, lowest byte first; the carry out of the last byte is dropped. 0xFF + 0x01
// stores 0 and carries 1 into the next byte.
void Add256(TBlock256& sum, const TBlock256& x) {
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    carry += sum[i] + x[i];
    sum[i] = uint8_t(carry);
    carry >>= 8;
  }
}

std::string GostHashCheck(const TVector& v) {
  auto msg = FromHex(v.at("In"));
  TBlock256 h{}, sigma{}, length{};
  for (size_t pos = 0; pos < msg.size(); pos += 32) {
    TBlock256 m{};
    // A short last block keeps zeros in its high bytes. An empty message skips the loop, and only
    // the two closing steps run.
    std::memcpy(m.data(), msg.data() + pos, std::min<size_t>(32, msg.size() - pos));
    h = Step(h, m);
    Add256(sigma, m);
  }
  // The length counts bits: 32 bytes give 256, so length[0] is 0 and length[1] is 1.
  const uint64_t bits = uint64_t(msg.size()) * 8;
  for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (8 * i));
  h = Step(h, length);
  h = Step(h, sigma);
  // The state is held lowest byte first, while Out is written highest byte first.
  std::string got = ToHex(std::vector<uint8_t>(h.rbegin(), h.rend()));
  return got == v.at("Out") ? "" : "hash " + got;
}

struct TVectorFile {
  const char* File;
  std::function<std::string(const TVector&)> Check;
};

const TVectorFile kFiles[] = {
    {"blowfish.vec", CipherCheck<TEnc_Blowfish>},
    {"twofish.vec", CipherCheck<TEnc_Twofish>},
    {"gost.vec", GostHashCheck},
    {"md4.vec", HashCheck<THash_MD4>},
    {"ripemd160.vec", HashCheck<THash_RipeMD160>},
    {"sha0.vec", HashCheck<THash_SHA>},
    {"crc32.vec", Crc32Check},
};

class PublishedVectors : public testing::TestWithParam<TVectorFile> {};

TEST_P(PublishedVectors, MatchPublishedValues) {
  auto vectors = ReadVectors(GetParam().File);
  // Without this a file holding no blocks would pass with nothing checked.
  ASSERT_FALSE(vectors.empty());
  for (size_t i = 0; i < vectors.size(); ++i) {
    std::string errors = GetParam().Check(vectors[i]);
    EXPECT_EQ(errors, "") << GetParam().File << " block " << i + 1 << ": In = " << vectors[i]["In"];
  }
}

// Test names may not contain a dot, so "md4.vec" becomes "md4".
INSTANTIATE_TEST_SUITE_P(Vec, PublishedVectors, testing::ValuesIn(kFiles), [](const auto& info) {
  std::string n = info.param.File;
  return n.substr(0, n.find('.'));
});

}  // namespace
}  // namespace qv
