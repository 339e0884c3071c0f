// A console reporter that remembers each benchmark's time and, when all have run,
// prints the ratios the caller asks for.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace qv::bench {

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  using TTimes = std::map<std::string, double>;
  explicit TRatioReporter(std::function<void(const TTimes&)> summary)
      : FSummary(std::move(summary)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) FTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    FSummary(FTimes);
  }
  // The time of the first benchmark whose name starts with prefix (0 when none).
  static double Time(const TTimes& t, const std::string& prefix) {
    for (const auto& [name, v] : t)
      if (name.rfind(prefix, 0) == 0) return v;
    return 0;
  }
  // Runs the registered benchmarks with a reporter printing summary at the end.
  static int Main(int argc, char** argv, std::function<void(const TTimes&)> summary) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
  }

 private:
  std::function<void(const TTimes&)> FSummary;
  TTimes FTimes;
};

}  // namespace qv::bench
