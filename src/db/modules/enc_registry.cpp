#include "db/modules/data_process.h"

namespace qv {

// The cipher modules register here on first access of the registry.
TAlgoRegistry& EncryptRegistry() {
  static TAlgoRegistry* reg = [] {
    auto* r = new TAlgoRegistry;
    return r;
  }();
  return *reg;
}

}  // namespace qv
