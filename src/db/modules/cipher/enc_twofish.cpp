/*
 * Implements the Twofish block cipher on 16-byte blocks. The fixed permutations are built at
 * compile time; SetupKey then derives 40 subkeys and four lookup tables from the key. EncodeBlock
 * and DecodeBlock only read that key state and replace the block in place, so SetupKey must run
 * before either. WipeKey clears the state, and the destructor calls it.
 */
#include "db/modules/cipher/enc_twofish.h"

#include <array>
#include <cstring>

#include "base/byte_order.h"
#include "db/modules/hash/hash_base.h"

namespace qv {

namespace {

using TByteTable = std::array<uint8_t, 256>;

// The fixed permutations q0 and q1, built from their four 4-bit tables each.
constexpr TByteTable MakeQ(const uint8_t (&t)[4][16]) {
  TByteTable q{};
  auto ror4 = [](uint8_t x) { return uint8_t(((x >> 1) | (x << 3)) & 15); };
  for (int x = 0; x < 256; ++x) {
    uint8_t a = uint8_t(x >> 4), b = uint8_t(x & 15);
    for (int round = 0; round < 2; ++round) {
      // Mixes the two 4-bit halves before each table lookup. With a = 8 and b = 14, a1 is 6 and b1
      // is 8 ^ 7 ^ 0 = 15. The masks keep every index within 0 to 15.
      uint8_t a1 = a ^ b;
      uint8_t b1 = uint8_t(a ^ ror4(b) ^ ((a << 3) & 15));
      a = t[2 * round][a1];
      b = t[2 * round + 1][b1];
    }
    q[x] = uint8_t((b << 4) | a);
  }
  return q;
}

constexpr uint8_t kQ0T[4][16] = {{8, 1, 7, 13, 6, 15, 3, 2, 0, 11, 5, 9, 14, 12, 10, 4},
                                 {14, 12, 11, 8, 1, 2, 3, 5, 15, 4, 10, 6, 7, 0, 9, 13},
                                 {11, 10, 5, 14, 6, 13, 9, 0, 12, 8, 15, 3, 2, 4, 7, 1},
                                 {13, 7, 15, 4, 1, 2, 6, 14, 9, 11, 3, 0, 8, 5, 12, 10}};
constexpr uint8_t kQ1T[4][16] = {{2, 8, 11, 13, 15, 7, 6, 14, 3, 1, 9, 4, 0, 10, 12, 5},
                                 {1, 14, 2, 11, 4, 12, 3, 7, 6, 13, 10, 5, 15, 9, 0, 8},
                                 {4, 12, 7, 5, 1, 6, 9, 10, 0, 14, 13, 8, 2, 11, 3, 15},
                                 {11, 9, 5, 1, 12, 3, 13, 14, 6, 4, 7, 15, 2, 0, 8, 10}};
constexpr TByteTable kQ0 = MakeQ(kQ0T);
constexpr TByteTable kQ1 = MakeQ(kQ1T);

// Multiplication in GF(2^8) modulo the given primitive polynomial.
constexpr uint8_t GfMul(uint8_t a, uint8_t b, uint16_t poly) {
  // Both values are 16 bits wide so that the bit shifted out of a byte stays visible as 0x100.
  // poly includes that bit, so the XOR clears it and x fits a byte again: 0x80 doubled is 0x100,
  // and with 0x169 becomes 0x69.
  uint16_t r = 0, x = a;
  for (; b; b >>= 1) {
    if (b & 1) r ^= x;
    x <<= 1;
    if (x & 0x100) x ^= poly;
  }
  return uint8_t(r);
}

constexpr uint16_t kMdsPoly = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr uint16_t kRsPoly = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1
constexpr uint8_t kMds[4][4] = {{0x01, 0xEF, 0x5B, 0x5B},
                                {0x5B, 0xEF, 0xEF, 0x01},
                                {0xEF, 0x5B, 0x01, 0xEF},
                                {0xEF, 0x01, 0xEF, 0x5B}};
constexpr uint8_t kRs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// Column j of the MDS matrix times byte x, as a little-endian word.
uint32_t MdsColumn(int j, uint8_t x) {
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) r |= uint32_t(GfMul(kMds[i][j], x, kMdsPoly)) << (8 * i);
  return r;
}

inline uint8_t Byte(uint32_t w, int i) {
  return uint8_t(w >> (8 * i));
}
inline uint32_t Rol(uint32_t x, int n) {
  // n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; the same holds
  // for Ror.
  return (x << n) | (x >> (32 - n));
}
inline uint32_t Ror(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// The q-chain of h for byte position j: the byte before the MDS multiplication.
// words[] holds the key words L0..L(k-1).
uint8_t HChain(int j, uint8_t y, const uint32_t* words, int k) {
  // Permutations applied at each stage, per byte position, from the outermost stage.
  static constexpr const TByteTable* kStage4[4] = {&kQ1, &kQ0, &kQ0, &kQ1};
  static constexpr const TByteTable* kStage3[4] = {&kQ1, &kQ1, &kQ0, &kQ0};
  static constexpr const TByteTable* kStage2[4] = {&kQ0, &kQ1, &kQ0, &kQ1};
  static constexpr const TByteTable* kStage1[4] = {&kQ0, &kQ0, &kQ1, &kQ1};
  static constexpr const TByteTable* kStage0[4] = {&kQ1, &kQ0, &kQ1, &kQ0};
  // A longer key only adds stages in front: k = 2 starts at kStage2, k = 3 at kStage3, and k = 4
  // runs all five. The highest key word is therefore used first.
  if (k == 4) y = (*kStage4[j])[y] ^ Byte(words[3], j);
  if (k >= 3) y = (*kStage3[j])[y] ^ Byte(words[2], j);
  y = (*kStage2[j])[y] ^ Byte(words[1], j);
  y = (*kStage1[j])[y] ^ Byte(words[0], j);
  return (*kStage0[j])[y];
}

// Each byte of x goes through its own chain, and XORing the four columns completes the matrix
// product.
uint32_t H(uint32_t x, const uint32_t* words, int k) {
  uint32_t r = 0;
  for (int j = 0; j < 4; ++j) r ^= MdsColumn(j, HChain(j, Byte(x, j), words, k));
  return r;
}

}  // namespace

TEnc_Twofish::~TEnc_Twofish() {
  WipeKey();
}

void TEnc_Twofish::WipeKey() {
  WipeBytes(FSubKeys, sizeof FSubKeys);
  WipeBytes(FSBox, sizeof FSBox);
}

void TEnc_Twofish::SetupKey(const uint8_t* key, size_t keySize) {
  uint8_t padded[32] = {};
  // keySize must not exceed 32, the size of padded. Bytes beyond the given key stay zero.
  if (keySize) std::memcpy(padded, key, keySize);
  // Lengths round up to the next full key size: 5 bytes are handled as a 16-byte key (k = 2), 17
  // bytes as a 24-byte key (k = 3).
  const int k = keySize <= 16 ? 2 : keySize <= 24 ? 3 : 4;  // 64-bit key words

  uint32_t even[4] = {}, odd[4] = {}, s[4] = {};
  for (int i = 0; i < k; ++i) {
    even[i] = LoadLE32u(padded + 8 * i);
    odd[i] = LoadLE32u(padded + 8 * i + 4);
    // S-box key word: the RS code of the i-th 8 key bytes, used in reverse order.
    uint32_t w = 0;
    for (int r = 0; r < 4; ++r) {
      uint8_t v = 0;
      // Addition in this field is XOR, so v gathers the row's sum of products.
      for (int c = 0; c < 8; ++c) v ^= GfMul(kRs[r][c], padded[8 * i + c], kRsPoly);
      w |= uint32_t(v) << (8 * r);
    }
    // With k = 3 the first 8 key bytes land in s[2], which HChain applies first.
    s[k - 1 - i] = w;
  }

  // Multiplying by this repeats a byte in all four positions: for i = 3 the inputs are 0x06060606
  // and 0x07070707. The largest factor is 39, so nothing carries between bytes.
  constexpr uint32_t kRho = 0x01010101;
  for (uint32_t i = 0; i < 20; ++i) {
    uint32_t a = H(2 * i * kRho, even, k);
    uint32_t b = Rol(H((2 * i + 1) * kRho, odd, k), 8);
    // The sums here and in the rounds wrap modulo 2^32, as the cipher requires.
    FSubKeys[2 * i] = a + b;
    FSubKeys[2 * i + 1] = Rol(a + 2 * b, 9);
  }
  for (int j = 0; j < 4; ++j)
    for (int x = 0; x < 256; ++x) FSBox[j][x] = MdsColumn(j, HChain(j, uint8_t(x), s, k));

  // These locals hold the key or words computed from it, so they are cleared before the stack
  // space is reused.
  WipeBytes(padded, sizeof padded);
  WipeBytes(even, sizeof even);
  WipeBytes(odd, sizeof odd);
  WipeBytes(s, sizeof s);
}

// Gives the same value as H(x, s, k) with the S-box words of SetupKey, but by four lookups,
// because the tables already include the matrix step.
inline uint32_t TEnc_Twofish::G(uint32_t x) const {
  return FSBox[0][Byte(x, 0)] ^ FSBox[1][Byte(x, 1)] ^ FSBox[2][Byte(x, 2)] ^ FSBox[3][Byte(x, 3)];
}

void TEnc_Twofish::EncodeBlock(uint8_t* block) {
  const uint32_t* k = FSubKeys;
  // Subkeys 0 to 3 are mixed in before the rounds, 4 to 7 after them, and 8 to 39 serve the
  // rounds.
  uint32_t x0 = LoadLE32u(block) ^ k[0], x1 = LoadLE32u(block + 4) ^ k[1];
  uint32_t x2 = LoadLE32u(block + 8) ^ k[2], x3 = LoadLE32u(block + 12) ^ k[3];
  // Each pass does two of the 16 rounds. The second half swaps the roles of the word pairs, which
  // saves moving the data between rounds.
  for (int r = 0; r < 8; ++r) {
    uint32_t t0 = G(x0), t1 = G(Rol(x1, 8));
    x2 = Ror(x2 ^ (t0 + t1 + k[8 + 4 * r]), 1);
    x3 = Rol(x3, 1) ^ (t0 + 2 * t1 + k[9 + 4 * r]);
    t0 = G(x2);
    t1 = G(Rol(x3, 8));
    x0 = Ror(x0 ^ (t0 + t1 + k[10 + 4 * r]), 1);
    x1 = Rol(x1, 1) ^ (t0 + 2 * t1 + k[11 + 4 * r]);
  }
  // x2 and x3 go out first because the cipher's output order omits the swap after the last round.
  // DecodeBlock loads the words in this same order.
  StoreLE32(block, x2 ^ k[4]);
  StoreLE32(block + 4, x3 ^ k[5]);
  StoreLE32(block + 8, x0 ^ k[6]);
  StoreLE32(block + 12, x1 ^ k[7]);
}

void TEnc_Twofish::DecodeBlock(uint8_t* block) {
  const uint32_t* k = FSubKeys;
  uint32_t x2 = LoadLE32u(block) ^ k[4], x3 = LoadLE32u(block + 4) ^ k[5];
  uint32_t x0 = LoadLE32u(block + 8) ^ k[6], x1 = LoadLE32u(block + 12) ^ k[7];
  // Runs the passes backwards, from subkeys 36 to 39 down to 8 to 11, and undoes the later round
  // of each pass first.
  for (int r = 7; r >= 0; --r) {
    uint32_t t0 = G(x2), t1 = G(Rol(x3, 8));
    // x2 and x3 still hold what the encoder fed to G here, so t0 and t1 come out equal. The
    // encoder rotated x1 left and then XORed; undoing it takes the XOR first and then a right
    // rotation.
    x1 = Ror(x1 ^ (t0 + 2 * t1 + k[11 + 4 * r]), 1);
    x0 = Rol(x0, 1) ^ (t0 + t1 + k[10 + 4 * r]);
    t0 = G(x0);
    t1 = G(Rol(x1, 8));
    x3 = Ror(x3 ^ (t0 + 2 * t1 + k[9 + 4 * r]), 1);
    x2 = Rol(x2, 1) ^ (t0 + t1 + k[8 + 4 * r]);
  }
  StoreLE32(block, x0 ^ k[0]);
  StoreLE32(block + 4, x1 ^ k[1]);
  StoreLE32(block + 8, x2 ^ k[2]);
  StoreLE32(block + 12, x3 ^ k[3]);
}

}  // namespace qv
