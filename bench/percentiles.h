#pragma once
// The median and the 95th percentile of samples taken one per iteration, as a benchmark's counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kavro::bench {

// `ms` as the counters "<name>_p50_ms" and "<name>_p95_ms" ("p50_ms" and "p95_ms" without a name).
inline void reportPercentiles(benchmark::State& state, std::vector<double> ms, const std::string& name = {}) {
  if (ms.empty()) return;
  const std::string prefix = name.empty() ? name : name + "_";
  std::sort(ms.begin(), ms.end());
  const auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
  state.counters[prefix + "p50_ms"] = at(0.50);
  state.counters[prefix + "p95_ms"] = at(0.95);
}

}  // namespace kavro::bench
