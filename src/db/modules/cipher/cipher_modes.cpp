// The five cipher modes over a block primitive. Every mode keeps output length equal
// to input length: partial final blocks are handled per mode, never padded.
#include <cstring>

#include "db/modules/cipher/encrypt.h"
#include "db/modules/hash/hash_base.h"

namespace qv {

namespace {
// Works one byte at a time and reads both inputs before writing, so dst may be the same buffer as
// a or b. The in-place calls below depend on that.
inline void XorBytes(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = a[i] ^ b[i];
}
}  // namespace

void TEncrypt::EncodeECB(const uint8_t* src, uint8_t* dst, size_t blocks) {
  const size_t bs = BlockSize();
  for (size_t i = 0; i < blocks; ++i, src += bs, dst += bs) {
    // EncodeBlock works in place, so the block is moved to dst first. The copy is skipped when the
    // buffers are the same, because memcpy must not be given overlapping ranges.
    if (dst != src) std::memcpy(dst, src, bs);
    EncodeBlock(dst);
  }
}

void TEncrypt::DecodeECB(const uint8_t* src, uint8_t* dst, size_t blocks) {
  const size_t bs = BlockSize();
  for (size_t i = 0; i < blocks; ++i, src += bs, dst += bs) {
    if (dst != src) std::memcpy(dst, src, bs);
    DecodeBlock(dst);
  }
}

void TEncrypt::EncodeCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback) {
  const size_t bs = BlockSize();
  for (size_t i = 0; i < blocks; ++i, src += bs, dst += bs) {
    // The plaintext is read here for the last time, so encoding in place needs no saved copy.
    XorBytes(dst, src, feedback, bs);
    EncodeBlock(dst);
    // The ciphertext block chains into the next one. Since feedback belongs to the caller, the
    // chain also continues into the next call.
    std::memcpy(feedback, dst, bs);
  }
}

void TEncrypt::DecodeCBC(const uint8_t* src, uint8_t* dst, size_t blocks, uint8_t* feedback) {
  const size_t bs = BlockSize();
  uint8_t c[kMaxBlockSize];
  for (size_t i = 0; i < blocks; ++i, src += bs, dst += bs) {
    std::memcpy(c, src, bs);  // src may be dst
    if (dst != src) std::memcpy(dst, src, bs);
    DecodeBlock(dst);
    // dst now holds the decoded block still mixed with the previous ciphertext, and this XOR
    // removes it. Only afterwards may feedback take the saved ciphertext in c.
    XorBytes(dst, dst, feedback, bs);
    std::memcpy(feedback, c, bs);
  }
  WipeBytes(c, sizeof c);
}

// Handles a tail shorter than a block by XORing it with the encrypted feedback. XOR undoes itself,
// so decoding uses the same call and also needs EncodeBlock, not DecodeBlock. count must not
// exceed the block size. Folding mixes in the key stream rather than the data, which leaves both
// directions with the same feedback.
void TEncrypt::PartialBlock(const uint8_t* src, uint8_t* dst, size_t count, bool foldIntoFeedback) {
  std::memcpy(FBuffer, FFeedback, BlockSize());
  EncodeBlock(FBuffer);
  XorBytes(dst, src, FBuffer, count);
  if (foldIntoFeedback) XorBytes(FFeedback, FFeedback, FBuffer, BlockSize());
}

// Spends one block encryption on each data byte and uses only the first byte of the result. The
// feedback then moves left by one byte and takes the ciphertext byte at its end.
void TEncrypt::ProcessCFB8(const uint8_t* src, uint8_t* dst, size_t count, bool encode) {
  const size_t bs = BlockSize();
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(FBuffer, FFeedback, bs);
    EncodeBlock(FBuffer);
    // Kept in a local because dst may be src, and decoding still needs the ciphertext byte after
    // dst[i] is written.
    const uint8_t in = src[i];
    const uint8_t out = in ^ FBuffer[0];
    dst[i] = out;
    std::memmove(FFeedback, FFeedback + 1, bs - 1);
    FFeedback[bs - 1] = encode ? out : in;  // the ciphertext byte either way
  }
}

void TEncrypt::ProcessOFB8(const uint8_t* src, uint8_t* dst, size_t count) {
  const size_t bs = BlockSize();
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(FBuffer, FFeedback, bs);
    EncodeBlock(FBuffer);
    dst[i] = src[i] ^ FBuffer[0];
    std::memmove(FFeedback, FFeedback + 1, bs - 1);
    // The key stream byte is fed back, not the data, so encoding and decoding are the same
    // operation.
    FFeedback[bs - 1] = FBuffer[0];
  }
}

// With 8-byte blocks, a count of 20 gives 2 blocks and a tail of 4. FFeedback carries over between
// calls, except in ECB, which doesn't use it. In the block modes a tail is treated differently
// from a full block, so data must be decoded in calls of the same lengths as it was encoded; the
// two byte-wise modes don't depend on the split.
void TEncrypt::EncodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) {
  CheckInitialized();
  const size_t bs = BlockSize();
  const size_t blocks = count / bs, tail = count % bs;
  switch (FMode) {
    case kModeDoubleCBC:
      for (size_t i = 0; i < blocks; ++i, src += bs, dst += bs) {
        XorBytes(dst, src, FFeedback, bs);
        EncodeBlock(dst);
        // The feedback accumulates every ciphertext block so far instead of holding just the last
        // one.
        XorBytes(FFeedback, FFeedback, dst, bs);
      }
      // The loop has already advanced src and dst to the tail; the CBC case passes them by value
      // and has to add the offset itself.
      if (tail) PartialBlock(src, dst, tail, true);
      break;
    case kModeCBC:
      EncodeCBC(src, dst, blocks, FFeedback);
      if (tail) PartialBlock(src + blocks * bs, dst + blocks * bs, tail, false);
      break;
    case kModeCFB8:
      ProcessCFB8(src, dst, count, true);
      break;
    case kModeOFB8:
      ProcessOFB8(src, dst, count);
      break;
    default:  // kModeECB; SetMode admits nothing else
      EncodeECB(src, dst, blocks);
      // ECB keeps no feedback to make a key stream from, so the tail passes through unchanged.
      if (tail && dst != src) std::memcpy(dst + blocks * bs, src + blocks * bs, tail);
      break;
  }
}

// Reverses EncodeBuffer, provided FFeedback starts with the value it had when encoding began.
void TEncrypt::DecodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) {
  CheckInitialized();
  const size_t bs = BlockSize();
  const size_t blocks = count / bs, tail = count % bs;
  switch (FMode) {
    case kModeDoubleCBC:
      for (size_t i = 0; i < blocks; ++i, src += bs, dst += bs) {
        std::memcpy(FBuffer, src, bs);  // src may be dst
        if (dst != src) std::memcpy(dst, src, bs);
        DecodeBlock(dst);
        XorBytes(dst, dst, FFeedback, bs);
        // Uses the saved ciphertext, because dst already holds plaintext; this repeats the
        // feedback step of the encoder.
        XorBytes(FFeedback, FFeedback, FBuffer, bs);
      }
      if (tail) PartialBlock(src, dst, tail, true);
      break;
    case kModeCBC:
      DecodeCBC(src, dst, blocks, FFeedback);
      if (tail) PartialBlock(src + blocks * bs, dst + blocks * bs, tail, false);
      break;
    case kModeCFB8:
      ProcessCFB8(src, dst, count, false);
      break;
    case kModeOFB8:
      ProcessOFB8(src, dst, count);
      break;
    default:
      DecodeECB(src, dst, blocks);
      if (tail && dst != src) std::memcpy(dst + blocks * bs, src + blocks * bs, tail);
      break;
  }
}

}  // namespace qv
