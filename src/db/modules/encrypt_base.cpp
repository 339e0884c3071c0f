#include "db/modules/encrypt_base.h"

#include <algorithm>

#include "db/db_error.h"

namespace qv {

void TEncryptAlgo::ProcessStream(const TBytes& src, TBytes& dst, bool encode) {
  auto report = [&](int p) { encode ? ReportEncode(p) : ReportDecode(p); };
  report(0);
  const size_t size = src.size();
  // Work in the destination itself, one chunk at a time; every block size divides the
  // chunk, so the result equals one buffer operation over the whole value.
  if (&dst != &src) dst.assign(src.begin(), src.end());
  try {
    for (size_t done = 0; done < size;) {
      const size_t n = std::min(kStreamChunk, size - done);
      uint8_t* p = dst.data() + done;
      encode ? EncodeBuffer(p, p, n) : DecodeBuffer(p, p, n);
      done += n;
      report(RoundHalfEven(100.0 * double(done) / double(size)));
    }
  } catch (...) {
    report(0);
    throw;
  }
  report(0);
}

void TEncryptAlgo::EncodeStream(const TBytes& src, TBytes& dst) {
  ProcessStream(src, dst, true);
}
void TEncryptAlgo::DecodeStream(const TBytes& src, TBytes& dst) {
  ProcessStream(src, dst, false);
}

int TEncryptMgr::FindAlgorithm(const std::string& name) {
  int i = EncryptRegistry().Find(name);
  if (i < 0) throw EDatabaseError(FormatMsg(msg::kEncryptModuleNotFound, name));
  return i;
}

void TEncryptMgr::SelectAlgorithm(const std::string& name) {
  int index = FindAlgorithm(name);
  if (SelectFrom(EncryptRegistry(), index)) {
    FAlgo->OnEncodeProgress = [this](int p) {
      if (OnEncryptProgress) OnEncryptProgress(p);
    };
    FAlgo->OnDecodeProgress = [this](int p) {
      if (OnDecryptProgress) OnDecryptProgress(p);
    };
  }
}

TEncryptAlgo& TEncryptMgr::Cipher() const {
  return static_cast<TEncryptAlgo&>(Required());
}

void TEncryptMgr::SetMode(uint8_t mode) {
  Cipher().SetMode(mode);
}
uint8_t TEncryptMgr::GetMode() const {
  return Cipher().GetMode();
}
void TEncryptMgr::InitKey(const std::string& password) {
  Cipher().InitKey(password);
}
void TEncryptMgr::Done() {
  Cipher().Done();
}

namespace {
// Runs one value through the module and always resets the feedback register after,
// so the next value starts from the initial vector again.
template <class F>
void ThenDone(TEncryptAlgo& c, F&& f) {
  try {
    f();
  } catch (...) {
    c.Done();
    throw;
  }
  c.Done();
}
}  // namespace

void TEncryptMgr::EncodeStream(const TBytes& src, TBytes& dst) {
  auto& c = Cipher();
  ThenDone(c, [&] { c.EncodeStream(src, dst); });
}

void TEncryptMgr::DecodeStream(const TBytes& src, TBytes& dst) {
  auto& c = Cipher();
  ThenDone(c, [&] { c.DecodeStream(src, dst); });
}

void TEncryptMgr::EncodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) {
  auto& c = Cipher();
  ThenDone(c, [&] { c.EncodeBuffer(src, dst, count); });
}

void TEncryptMgr::DecodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) {
  auto& c = Cipher();
  ThenDone(c, [&] { c.DecodeBuffer(src, dst, count); });
}

}  // namespace qv
