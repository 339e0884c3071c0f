#include "db/modules/encrypt_base.h"

#include <algorithm>
#include <cstring>

#include "db/db_error.h"

namespace qv {

void TEncryptAlgo::ProcessStream(const TBytes& src, TBytes& dst, bool encode) {
  auto report = [&](int p) { encode ? ReportEncode(p) : ReportDecode(p); };
  report(0);
  const size_t size = src.size();
  TBytes out(size);
  uint8_t work[4096];
  size_t done = 0;
  try {
    while (done < size) {
      size_t n = std::min(sizeof work, size - done);
      std::memcpy(work, src.data() + done, n);
      encode ? EncodeBuffer(work, work, n) : DecodeBuffer(work, work, n);
      std::memcpy(out.data() + done, work, n);
      done += n;
      report(RoundHalfEven(100.0 * double(done) / double(size)));
    }
  } catch (...) {
    std::memset(work, 0, sizeof work);
    report(0);
    throw;
  }
  std::memset(work, 0, sizeof work);
  report(0);
  dst = std::move(out);
}

void TEncryptAlgo::EncodeStream(const TBytes& src, TBytes& dst) { ProcessStream(src, dst, true); }
void TEncryptAlgo::DecodeStream(const TBytes& src, TBytes& dst) { ProcessStream(src, dst, false); }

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

TEncryptAlgo& TEncryptMgr::Cipher() const { return static_cast<TEncryptAlgo&>(Required()); }

void TEncryptMgr::SetMode(uint8_t mode) { Cipher().SetMode(mode); }
uint8_t TEncryptMgr::GetMode() const { return Cipher().GetMode(); }
void TEncryptMgr::InitKey(const std::string& password) { Cipher().InitKey(password); }
void TEncryptMgr::Done() { Cipher().Done(); }

void TEncryptMgr::EncodeStream(const TBytes& src, TBytes& dst) {
  auto& c = Cipher();
  try {
    c.EncodeStream(src, dst);
  } catch (...) {
    c.Done();
    throw;
  }
  c.Done();
}

void TEncryptMgr::DecodeStream(const TBytes& src, TBytes& dst) {
  auto& c = Cipher();
  try {
    c.DecodeStream(src, dst);
  } catch (...) {
    c.Done();
    throw;
  }
  c.Done();
}

void TEncryptMgr::EncodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) {
  auto& c = Cipher();
  c.EncodeBuffer(src, dst, count);
  c.Done();
}

void TEncryptMgr::DecodeBuffer(const uint8_t* src, uint8_t* dst, size_t count) {
  auto& c = Cipher();
  c.DecodeBuffer(src, dst, count);
  c.Done();
}

}  // namespace qv
