// What one PIN check costs at the demo branch's setting (branch.json "kdf" "current"): a sign-in checks
// the typed PIN against every person's verifier, so a sign-in costs about this times the staff count,
// on simcore's worker. And, for scale, the same check against a verifier of the older PBKDF2 form that
// a stolen database file gives a guesser almost for free.
#include <benchmark/benchmark.h>

#include <QString>

#include "simcore/branch_area.h"
#include "simcore/secrets.h"
#include "simcore/store.h"

namespace {

using simcore::Secrets;
using simcore::SecretHash;

void BM_PinCheck(benchmark::State& state) {
  const SecretHash verifier = Secrets::derive(QStringLiteral("1111"));
  const QString typed = QStringLiteral("4821");
  for (auto _ : state) benchmark::DoNotOptimize(Secrets::matches(verifier, typed));
  // The algorithm and its cost, as the verifier carries them ("$argon2id$v=19$m=...,t=...,p=1").
  state.SetLabel(verifier.hash.split('$').mid(0, 4).join('$').toStdString());
}
BENCHMARK(BM_PinCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PinCheckOlderForm(benchmark::State& state) {
  const std::unique_ptr<simcore::Store> store = simcore::Store::open(QStringLiteral(":memory:"));
  const SecretHash verifier = simcore::BranchArea(*store).staff().first().pin;
  const QString typed = QStringLiteral("4821");
  for (auto _ : state) benchmark::DoNotOptimize(Secrets::matches(verifier, typed));
}
BENCHMARK(BM_PinCheckOlderForm)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
