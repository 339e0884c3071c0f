/*
 * Hashes a byte stream in 64-byte blocks: Calc gathers partial blocks in FBuffer and hands full
 * ones to Transform, which mixes them into FState. Done pads the message, writes the digest and
 * calls Init, so the object is ready for the next message. The constructor also calls Init,
 * because Calc relies on a prepared state.
 */
#include "db/modules/hash/hash_sha.h"

#include <cstring>

namespace qv {

namespace {
inline uint32_t Rol(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}
inline uint32_t LoadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
}  // namespace

THash_SHA::~THash_SHA() {
  WipeBytes(FState, sizeof FState);
  WipeBytes(FBuffer, sizeof FBuffer);
}

void THash_SHA::Init() {
  std::memset(FBuffer, 0, sizeof FBuffer);
  FState[0] = 0x67452301;
  FState[1] = 0xEFCDAB89;
  FState[2] = 0x98BADCFE;
  FState[3] = 0x10325476;
  FState[4] = 0xC3D2E1F0;
  FCount = 0;
}

void THash_SHA::Transform(const uint8_t* block) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = LoadBE32(block + 4 * i);
  // SHA-0's schedule: the same as SHA-1's but without the rotation by one.
  for (int i = 16; i < 80; ++i) w[i] = w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16];
  uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3], e = FState[4];
  auto step = [&](uint32_t f, uint32_t k, uint32_t wi) {
    uint32_t t = Rol(a, 5) + f + e + k + wi;
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = t;
  };
  for (int i = 0; i < 20; ++i) step((b & c) | (~b & d), 0x5A827999, w[i]);
  for (int i = 20; i < 40; ++i) step(b ^ c ^ d, 0x6ED9EBA1, w[i]);
  for (int i = 40; i < 60; ++i) step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[i]);
  for (int i = 60; i < 80; ++i) step(b ^ c ^ d, 0xCA62C1D6, w[i]);
  FState[0] += a;
  FState[1] += b;
  FState[2] += c;
  FState[3] += d;
  FState[4] += e;
  WipeBytes(w, sizeof w);
}

void THash_SHA::Calc(const uint8_t* data, size_t size) {
  size_t used = size_t(FCount % 64);
  FCount += size;
  // A partial block from an earlier call is filled first. With 60 bytes held and 10 given, 4
  // complete the block and 6 stay for later.
  if (used) {
    size_t take = std::min(size, 64 - used);
    std::memcpy(FBuffer + used, data, take);
    data += take;
    size -= take;
    if (used + take < 64) return;
    Transform(FBuffer);
  }
  for (; size >= 64; data += 64, size -= 64) Transform(data);
  if (size) std::memcpy(FBuffer, data, size);
}

void THash_SHA::Done() {
  // Taken before padding, because Calc adds the padding bytes to FCount too.
  const uint64_t bits = FCount * 8;
  uint8_t pad[72] = {0x80};
  size_t used = size_t(FCount % 64);
  // Pads to 56 modulo 64, which leaves 8 bytes for the length: 3 bytes held need 53 more, while 60
  // held need 60 and run into a second block.
  size_t padLen = (used < 56 ? 56 : 120) - used;
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (56 - 8 * i));
  Calc(pad, padLen);
  Calc(length, 8);
  for (int i = 0; i < 5; ++i) StoreBE32(FDigest + 4 * i, FState[i]);
  Init();
}

}  // namespace qv
