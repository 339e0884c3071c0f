// The zlib module's stored forms, the registry and the manager.
#include <gtest/gtest.h>

#include <random>

#include "base/byte_order.h"
#include "db/db_error.h"
#include "db/modules/compress_zlib.h"

namespace qv {
namespace {

// A fresh module for each call carries no state from encoding to decoding, so the stored bytes
// alone must be enough to rebuild the value.
TBytes Encode(const TBytes& v) {
  TCompAlgo_Zlib z(nullptr);
  TBytes out;
  z.EncodeStream(v, out);
  return out;
}

TBytes Decode(const TBytes& s) {
  TCompAlgo_Zlib z(nullptr);
  TBytes out;
  z.DecodeStream(s, out);
  return out;
}

// The same n and seed give the same bytes on every run, so a size that fails can be reproduced.
TBytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  TBytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

TEST(Zlib, StoredForms) {
  // An empty value has no length header at all: it is stored as zero bytes, and zero bytes decode
  // to empty rather than throwing.
  EXPECT_TRUE(Encode({}).empty());
  EXPECT_TRUE(Decode({}).empty());

  TBytes zeros(1000, 0);
  TBytes z = Encode(zeros);
  EXPECT_EQ(LoadLE32(z.data()), 1000);
  EXPECT_LT(z.size(), 40u);
  // The low four bits of a zlib stream's first byte name the method, and 8 is deflate.
  EXPECT_EQ(z[4] & 0x0F, 8) << "a zlib (RFC 1950) header follows the length";
  EXPECT_EQ(Decode(z), zeros);

  TBytes noise = Random(10, 1);
  // Ten random bytes would grow under zlib, so they are kept raw behind a negative length: 4
  // header bytes holding -10, then the 10 bytes, 14 in all.
  TBytes s = Encode(noise);
  ASSERT_EQ(s.size(), 14u);
  EXPECT_EQ(LoadLE32(s.data()), -10);
  EXPECT_EQ(TBytes(s.begin() + 4, s.end()), noise);
  EXPECT_EQ(Decode(s), noise);

  // A stored form carries whatever follows its header, whatever the header says.
  TBytes odd(4, 0);
  StoreLE32(odd.data(), uint32_t(-10));
  TBytes tail = Random(12, 2);
  odd.insert(odd.end(), tail.begin(), tail.end());
  // The header says -10 but twelve bytes follow, and all twelve come back.
  EXPECT_EQ(Decode(odd), tail);
}

TEST(Zlib, RoundTripsAcrossChunkSizes) {
  // The sizes sit just below, at and just above 65536, and 300000 bytes need five pieces of that
  // size.
  for (size_t n : {1u, 65535u, 65536u, 65537u, 300000u}) {
    TBytes v = Random(n, unsigned(n));
    for (size_t i = 0; i < n; i += 3) v[i] = 7;  // compressible enough
    EXPECT_EQ(Decode(Encode(v)), v) << n;
  }
}

TEST(Zlib, LevelsMapToZlibLevels) {
  // The module's level numbers are not zlib's: 0 asks for the best compression (9), 1 for zlib's
  // default (-1), 2 and 3 for the fastest (1), and 200 for none (0).
  EXPECT_EQ(TCompAlgo_Zlib::ZlibLevel(0), 9);
  EXPECT_EQ(TCompAlgo_Zlib::ZlibLevel(1), -1);
  EXPECT_EQ(TCompAlgo_Zlib::ZlibLevel(2), 1);
  EXPECT_EQ(TCompAlgo_Zlib::ZlibLevel(3), 1);
  EXPECT_EQ(TCompAlgo_Zlib::ZlibLevel(200), 0);
  TCompAlgo_Zlib z(nullptr);
  EXPECT_EQ(z.GetLevel(), 1);
}

TEST(Zlib, DamagedInputFailsCleanly) {
  TBytes v(5000, 'a');
  TBytes good = Encode(v);

  TBytes truncated(good.begin(), good.end() - 8);  // the stream ends early
  EXPECT_THROW(
      {
        try {
          Decode(truncated);
        } catch (const EDatabaseError& e) {
          EXPECT_STREQ(e.what(), "读取流错误");
          // Rethrown so that the enclosing EXPECT_THROW still sees the exception after its text is
          // checked.
          throw;
        }
      },
      EDatabaseError);

  TBytes garbage = good;
  // Starting at 6 spares the length (bytes 0 to 3) and the zlib header (4 and 5), so the failure
  // must come from the compressed data.
  for (size_t i = 6; i < garbage.size(); ++i) garbage[i] ^= 0x5A;
  EXPECT_THROW(Decode(garbage), EDatabaseError);

  // A declared length that no zlib stream of this size could produce is refused
  // before anything is allocated.
  TBytes huge = good;
  StoreLE32(huge.data(), 0x7FFFFFFF);
  EXPECT_THROW(Decode(huge), EDatabaseError);

  // A length the stream could in principle reach but does not: the buffer only grows
  // with real output, and the shortfall is reported.
  TBytes claims = good;
  // Deflate can expand a little over 1000 to 1, so this claim passes a plausibility check although
  // only 5000 bytes come out.
  StoreLE32(claims.data(), uint32_t((good.size() - 4) * 1000));
  EXPECT_THROW(Decode(claims), EDatabaseError);

  // Two bytes cannot hold the four-byte length.
  EXPECT_THROW(Decode(TBytes{1, 2}), EDatabaseError);
}

TEST(Zlib, ProgressIsReported) {
  TBytes v = Random(400000, 9);
  for (size_t i = 0; i < v.size(); i += 2) v[i] = 0;  // compresses, to more than 64 KiB
  TCompAlgo_Zlib z(nullptr);
  std::vector<int> enc, dec;
  z.OnEncodeProgress = [&](int p) { enc.push_back(p); };
  z.OnDecodeProgress = [&](int p) { dec.push_back(p); };
  TBytes s, back;
  z.EncodeStream(v, s);
  z.DecodeStream(s, back);
  EXPECT_EQ(back, v);
  ASSERT_FALSE(enc.empty());
  ASSERT_FALSE(dec.empty());
  EXPECT_EQ(dec.front(), 0);
  // Reports never go backwards, so checking the last one against 100 bounds them all.
  EXPECT_TRUE(std::is_sorted(enc.begin(), enc.end()));
  EXPECT_LE(enc.back(), 100);
}

TEST(CompressMgr, SelectsByNameIgnoringCase) {
  TCompressMgr mgr(nullptr);
  TBytes out;
  EXPECT_THROW(
      {
        try {
          mgr.EncodeStream({1}, out);
        } catch (const EDatabaseError& e) {
          EXPECT_STREQ(e.what(), "General error");
          throw;
        }
      },
      EDatabaseError);
  mgr.SelectAlgorithm("zlib");
  // The address is kept to show that the second selection, differing only in case, does not
  // replace the object.
  TDataProcessAlgo* first = mgr.Algorithm();
  ASSERT_NE(first, nullptr);
  mgr.SelectAlgorithm("ZLIB");
  EXPECT_EQ(mgr.Algorithm(), first) << "selecting the same module keeps its object";
  try {
    mgr.SelectAlgorithm("LZMA");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Compression algorithm module 'LZMA' not found");
  }
}

TEST(CompressRegistry, RegisteringAClassAgainRenamesIt) {
  RegisterCompressAlgo<TCompAlgo_Zlib>("ZLIB2");
  EXPECT_EQ(CompressRegistry().Find("zlib2"), 0);
  EXPECT_EQ(CompressRegistry().Find("ZLIB"), -1);
  // Restores the name for later tests in the same process, which look the module up as ZLIB. The
  // count stays 1 because the class keeps its one entry, at index 0.
  RegisterCompressAlgo<TCompAlgo_Zlib>("ZLIB");
  EXPECT_EQ(CompressRegistry().Count(), 1u);
}

}  // namespace
}  // namespace qv
