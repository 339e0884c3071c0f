#include "db/modules/data_process.h"
#include "db/modules/enc_algos.h"

namespace qv {

namespace {
template <class T>
void Add(TAlgoRegistry& reg, const char* name) {
  reg.Register(
      typeid(T), [](TTinyDBFileIO* o) { return std::make_unique<T>(o); }, name);
}
}  // namespace

// The cipher modules register here on first access of the registry.
TAlgoRegistry& EncryptRegistry() {
  static TAlgoRegistry* reg = [] {
    auto* r = new TAlgoRegistry;
    Add<TEncAlgo_Blowfish>(*r, "Blowfish");
    Add<TEncAlgo_Twofish>(*r, "Twofish");
    Add<TEncAlgo_Gost>(*r, "Gost");
    return r;
  }();
  return *reg;
}

}  // namespace qv
