/*
 * Finds processing modules by name and keeps the selected one in a manager that forwards streams
 * to it. A name resolves to a registry index, whose factory builds the module unless that class is
 * already active. Selection must precede stream calls, or Required throws.
 */
#include "db/modules/data_process.h"

#include <cmath>

#include "db/db_error.h"
#include "base/text_codec.h"

namespace qv {

int RoundHalfEven(double v) {
  // Under the default rounding mode 12.5 gives 12 and 13.5 gives 14.
  return int(std::nearbyint(v));
}

void TAlgoRegistry::Register(std::type_index cls, TFactory create, const std::string& name) {
  for (auto& e : FEntries) {
    if (e.Class == cls) {
      // The entry keeps its index and its first factory; the create argument is dropped.
      e.Name = name;
      return;
    }
  }
  FEntries.push_back({name, cls, std::move(create)});
}

int TAlgoRegistry::Find(const std::string& name) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (SameText(FEntries[i].Name, name)) return int(i);
  return -1;
}

std::vector<std::string> TAlgoRegistry::Names() const {
  std::vector<std::string> r;
  for (auto& e : FEntries) r.push_back(e.Name);
  return r;
}

TDataProcessAlgo& TDataProcessMgr::Required() const {
  if (!FAlgo) throw EDatabaseError(msg::kGeneralError);
  return *FAlgo;
}

void TDataProcessMgr::EncodeStream(const TBytes& src, TBytes& dst) {
  Required().EncodeStream(src, dst);
}

void TDataProcessMgr::DecodeStream(const TBytes& src, TBytes& dst) {
  Required().DecodeStream(src, dst);
}

bool TDataProcessMgr::SelectFrom(const TAlgoRegistry& reg, int index) {
  const auto& entry = reg.At(index);
  if (FAlgo && std::type_index(typeid(*FAlgo)) == entry.Class) return false;
  // The old module goes first, so if the factory throws, none is selected.
  FAlgo.reset();
  FAlgo = entry.Create(FFileIO);
  return true;
}

int TCompressMgr::FindAlgorithm(const std::string& name) {
  int i = CompressRegistry().Find(name);
  if (i < 0) throw EDatabaseError(FormatMsg(msg::kCompressModuleNotFound, name));
  return i;
}

void TCompressMgr::SelectAlgorithm(const std::string& name) {
  int index = FindAlgorithm(name);
  if (SelectFrom(CompressRegistry(), index)) {
    // The event is read at call time, so a handler assigned after selection still takes effect.
    FAlgo->OnEncodeProgress = [this](int p) {
      if (OnCompressProgress) OnCompressProgress(p);
    };
    FAlgo->OnDecodeProgress = [this](int p) {
      if (OnUncompressProgress) OnUncompressProgress(p);
    };
  }
}

}  // namespace qv
