#include "db/modules/compress_zlib.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "db/db_error.h"

namespace qv {

namespace {
constexpr size_t kChunk = 65536;
}

TAlgoRegistry& CompressRegistry() {
  static TAlgoRegistry* reg = [] {
    auto* r = new TAlgoRegistry;
    r->Register(
        typeid(TCompAlgo_Zlib),
        [](TTinyDBFileIO* o) { return std::make_unique<TCompAlgo_Zlib>(o); }, "ZLIB");
    return r;
  }();
  return *reg;
}

int TCompAlgo_Zlib::ZlibLevel(uint8_t level) {
  switch (level) {
    case 0:
      return Z_BEST_COMPRESSION;
    case 1:
      return Z_DEFAULT_COMPRESSION;
    case 2:
    case 3:
      return Z_BEST_SPEED;
    default:
      return Z_NO_COMPRESSION;
  }
}

int64_t TCompAlgo_Zlib::MaxInflatedSize(int64_t compressedBytes) {
  return compressedBytes * 1032 + 1024;
}

void TCompAlgo_Zlib::EncodeStream(const TBytes& src, TBytes& dst) {
  const int64_t n = int64_t(src.size());
  if (n == 0) {
    dst.clear();
    return;
  }
  if (n > INT32_MAX) throw ECompressionError("error");
  TBytes out;
  out.reserve(size_t(n) / 2 + 64);
  out.resize(4);
  StoreLE32(out.data(), uint32_t(int32_t(n)));

  z_stream zs{};
  if (deflateInit(&zs, ZlibLevel(FLevel)) != Z_OK) throw ECompressionError("error");
  zs.next_in = const_cast<Bytef*>(src.data());
  zs.avail_in = uInt(n);
  uint8_t buf[kChunk];
  int rc;
  do {
    zs.next_out = buf;
    zs.avail_out = kChunk;
    rc = deflate(&zs, Z_FINISH);
    if (rc == Z_STREAM_ERROR) {
      deflateEnd(&zs);
      throw ECompressionError("error");
    }
    size_t have = kChunk - zs.avail_out;
    out.insert(out.end(), buf, buf + have);
    // A full output buffer is one block written out; the last partial one reports nothing.
    if (have == kChunk) ReportEncode(RoundHalfEven(100.0 * double(zs.total_in) / double(n)));
  } while (rc != Z_STREAM_END);
  deflateEnd(&zs);

  if (int64_t(out.size()) - 4 < n) {
    dst = std::move(out);
    return;
  }
  // The zlib stream would not be shorter than the value: store it as it is.
  TBytes stored(size_t(n) + 4);
  StoreLE32(stored.data(), uint32_t(-int32_t(n)));
  std::memcpy(stored.data() + 4, src.data(), size_t(n));
  dst = std::move(stored);
}

void TCompAlgo_Zlib::DecodeStream(const TBytes& src, TBytes& dst) {
  const int64_t s = int64_t(src.size());
  if (s == 0) {
    dst.clear();
    return;
  }
  if (s < 4) throw EDatabaseError(msg::kStreamReadError);
  const int32_t n = LoadLE32(src.data());
  if (n < 0) {
    // Stored form: everything after the header is the value, whatever the header says.
    TBytes out(src.begin() + 4, src.end());
    dst = std::move(out);
    return;
  }
  if (int64_t(n) > MaxInflatedSize(s - 4)) throw EDatabaseError(msg::kStreamReadError);

  // The declared length is only a claim: the buffer starts at what a usual ratio gives
  // and grows as real output arrives, so a damaged header cannot make us allocate more
  // than the data actually inflates to (doubled at most).
  const size_t want = static_cast<size_t>(n);
  TBytes out(std::min<size_t>(want, size_t(s) * 4 + kChunk));
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw ECompressionError("error");
  size_t produced = 0;
  int64_t consumed = 0;  // zlib input bytes handed over so far
  const int64_t avail = s - 4;
  int rc = Z_OK;
  while (produced < want) {
    if (produced == out.size()) out.resize(std::min(want, out.size() * 2));
    zs.next_out = out.data() + produced;
    zs.avail_out = uInt(out.size() - produced);
    if (zs.avail_in == 0) {
      if (consumed >= avail) break;  // input exhausted before n bytes came out
      ReportDecode(RoundHalfEven(100.0 * double(consumed) / double(s)));
      size_t take = size_t(std::min<int64_t>(int64_t(kChunk), avail - consumed));
      zs.next_in = const_cast<Bytef*>(src.data() + 4 + consumed);
      zs.avail_in = uInt(take);
      consumed += int64_t(take);
    }
    const uInt before = zs.avail_out;
    rc = inflate(&zs, Z_NO_FLUSH);
    produced += before - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) continue;  // needs more input
    if (rc != Z_OK) {
      inflateEnd(&zs);
      throw ECompressionError("error");
    }
  }
  inflateEnd(&zs);
  if (produced != want) throw EDatabaseError(msg::kStreamReadError);
  dst = std::move(out);
}

}  // namespace qv
