// The encryption manager as the engine uses it: registry lookup, mode, password key,
// one value at a time, streams and their progress.
#include <gtest/gtest.h>

#include "db/modules/enc_algos.h"
#include "db/modules/encrypt_base.h"
#include "hex_util.h"

namespace qv {
namespace {

TBytes Pattern(size_t n) {
  TBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 131 + 7);
  return b;
}

TEST(EncryptRegistry, HoldsTheThreeCiphersAndFindsNamesInAnyCase) {
  EXPECT_EQ(EncryptRegistry().Names(), (std::vector<std::string>{"Blowfish", "Twofish", "Gost"}));
  TEncryptMgr mgr(nullptr);
  mgr.SelectAlgorithm("gost");
  // The cast gives null if the lookup by "gost" created some other class, and the ASSERT stops
  // before the pointer is used.
  auto* first = dynamic_cast<TEncAlgo_Gost*>(mgr.Algorithm());
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->CipherClass(), "TEnc_Gost");
  mgr.SelectAlgorithm("GOST");
  EXPECT_EQ(mgr.Algorithm(), first);  // same class: the object (and its key) is kept
  mgr.SelectAlgorithm("TWOFISH");
  EXPECT_NE(dynamic_cast<TEncAlgo_Twofish*>(mgr.Algorithm()), nullptr);

  try {
    mgr.SelectAlgorithm("AES");
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Encryption algorithm module 'AES' not found");
  }
}

TEST(EncryptManager, EveryOperationNeedsAModule) {
  TEncryptMgr mgr(nullptr);
  uint8_t b[4] = {};
  TBytes v;
  // Wrapping the calls in lambdas delays them, so each runs inside the try block and one that
  // fails to throw does not stop the others. The message is the same for all, hence the index in
  // the failure text.
  const std::vector<std::function<void()>> ops = {
      [&] { mgr.SetMode(1); },
      [&] { mgr.GetMode(); },
      [&] { mgr.InitKey("x"); },
      [&] { mgr.Done(); },
      [&] { mgr.EncodeBuffer(b, b, 4); },
      [&] { mgr.DecodeBuffer(b, b, 4); },
      [&] { mgr.EncodeStream(v, v); },
      [&] { mgr.DecodeStream(v, v); },
  };
  for (size_t i = 0; i < ops.size(); ++i) {
    try {
      ops[i]();
      ADD_FAILURE() << "operation " << i << " did not fail";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "General error") << "operation " << i;
    }
  }
}

TEST(EncryptManager, RefusesModesAbove4AndReportsUninitialisedCipher) {
  TEncryptMgr mgr(nullptr);
  mgr.SelectAlgorithm("Blowfish");
  mgr.SetMode(4);
  // The refusal must leave the earlier mode in place, which the next line checks.
  EXPECT_THROW(mgr.SetMode(5), EDatabaseError);
  EXPECT_EQ(mgr.GetMode(), 4);

  TBytes v = Pattern(10), out;
  try {
    // An algorithm is selected but no key was set, so the error comes from the cipher and carries
    // its class name, not the manager's "General error".
    mgr.EncodeStream(v, out);
    FAIL() << "no exception";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "TEnc_Blowfish 未被初始化，请之前调用 Init() 或者 InitKey()。");
  }
}

// A short field, per mode: ECB leaves a partial block as it is; modes 0 and 1 XOR it
// with E(initial vector), which is what the CFB mode's first byte uses too.
TEST(EncryptManager, ShortFieldsPerMode) {
  TEncryptMgr mgr(nullptr);
  mgr.SelectAlgorithm("Blowfish");
  mgr.InitKey("pw");
  const TBytes field = {'h', 'e', 'l', 'l', 'o'};
  std::map<int, TBytes> stored;
  // The field has 5 bytes, less than Blowfish's block of 8, so it is all tail in the block modes.
  // Encoding and decoding follow each other without Done, so the manager has to restart the
  // chaining for each buffer by itself.
  for (int mode : {0, 1, 2, 4}) {
    mgr.SetMode(uint8_t(mode));
    TBytes b = field;
    mgr.EncodeBuffer(b.data(), b.data(), b.size());
    stored[mode] = b;
    mgr.DecodeBuffer(b.data(), b.data(), b.size());
    EXPECT_EQ(b, field) << "mode " << mode;
  }
  EXPECT_EQ(stored[4], field);
  EXPECT_EQ(stored[0], stored[1]);
  EXPECT_NE(stored[0], field);
  EXPECT_EQ(stored[2][0], stored[1][0]);
}

TEST(EncryptManager, EqualValuesGiveEqualBytesAndStreamEqualsBuffer) {
  for (const char* name : {"Blowfish", "Twofish", "Gost"}) {
    TEncryptMgr mgr(nullptr);
    mgr.SelectAlgorithm(name);
    mgr.InitKey("Quorvex");
    for (int mode = 0; mode <= 4; ++mode) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
      mgr.SetMode(uint8_t(mode));
      TBytes a = Pattern(16), b = Pattern(16);
      mgr.EncodeBuffer(a.data(), a.data(), 16);
      // If the manager carried the feedback over from the first call, the chained modes would give
      // different bytes here. Equal values must be stored alike.
      mgr.EncodeBuffer(b.data(), b.data(), 16);
      EXPECT_EQ(a, b);

      // 10000 bytes as a stream (chunks of 4096) equal one buffer operation; in place
      // too, and back.
      const TBytes blob = Pattern(10000);
      // The stream splits into 4096 + 4096 + 1808 bytes. 4096 is a multiple of both 8 and 16, so
      // no block is divided between chunks and the feedback passes on cleanly. The same vector may
      // serve as source and target.
      TBytes viaBuffer = blob, viaStream, inPlace = blob;
      mgr.EncodeBuffer(viaBuffer.data(), viaBuffer.data(), viaBuffer.size());
      mgr.EncodeStream(blob, viaStream);
      mgr.EncodeStream(inPlace, inPlace);
      EXPECT_EQ(viaStream, viaBuffer);
      EXPECT_EQ(inPlace, viaBuffer);
      mgr.DecodeStream(inPlace, inPlace);
      EXPECT_EQ(inPlace, blob);
    }
  }
}

TEST(EncryptManager, StreamsReportProgressPerChunk) {
  TEncryptMgr mgr(nullptr);
  std::vector<int> enc, dec;
  mgr.OnEncryptProgress = [&](int p) { enc.push_back(p); };
  mgr.OnDecryptProgress = [&](int p) { dec.push_back(p); };
  mgr.SelectAlgorithm("Twofish");
  mgr.InitKey("k");
  TBytes v = Pattern(10000), out;
  mgr.EncodeStream(v, out);
  // A 0 opens the report, then comes one value per chunk: 4096 of 10000 is 40.96 and 8192 is
  // 81.92, reported as 41 and 82, so the share is rounded and not cut. The final 0 resets the
  // display after 100.
  EXPECT_EQ(enc, (std::vector<int>{0, 41, 82, 100, 0}));
  mgr.DecodeStream(out, v);
  EXPECT_EQ(dec, (std::vector<int>{0, 41, 82, 100, 0}));

  enc.clear();
  TBytes empty;
  // With no chunks, just the opening and the closing 0 are reported. out still holds the 10000
  // bytes from before and must be emptied, not left alone.
  mgr.EncodeStream(empty, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(enc, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace qv
