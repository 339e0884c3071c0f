// Runs the quorvex-pack binary and captures its output.
#pragma once

#include <string>
#include <vector>

namespace qv::test {

struct TRunResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs QV_PACK_BIN with the arguments (no shell involved).
TRunResult RunPack(const std::vector<std::string>& args);

}  // namespace qv::test
