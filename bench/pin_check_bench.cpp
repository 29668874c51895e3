// What a PIN costs through the real entry points, on the demo branch in a test database (the demo data's
// cost, branch.json "kdf"): a sign-in and a manager's approval with 4, 20 and 50 active staff, and a
// menu listing sent while a sign-in's PIN is derived (against the same listing sent alone). Beside
// them, one derivation by itself.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>

#include <SQLiteCpp/Statement.h>

#include "await_result.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "simcore/branch_area.h"
#include "simcore/demo_data.h"
#include "simcore/secrets.h"
#include "simcore/site.h"
#include "simcore/store.h"

namespace {

using kavro::LoginMode;
using kavro::LoginRequest;
using kavro::bench::awaitResult;

LoginRequest pinLogin(const QString& pin) {
  return LoginRequest({.mode = LoginMode::pin, .pin = pin});
}

// The demo branch on a device set up for it, the teller signed in, with waiters added up to `staff`
// active people, each with a PIN of their own (7000, 7001, ...) in the branch's index; `lastPin` is the
// last one added (the teller's at the demo's four).
struct Branch {
  kavro::ShutdownWatcher watcher;
  kavro::CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<kavro::KavroBridge> core;
  QString lastPin = QStringLiteral("1111");

  explicit Branch(int staff) {
    kavro::bench::offscreenApplication("pin_check_bench");
    bridge.init(std::make_shared<kavro::ProcessImage>());
    const QString path = dir.filePath(QStringLiteral("kavro.db"));
    core = awaitResult(kavro::KavroBridgeImpl::newInstance(
        bridge, kavro::KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                                    .dbPath = path,
                                    .locale = QStringLiteral("en")})));
    awaitResult(core->activateDevice(QStringLiteral("DEMO-1234")));
    simcore::Store& store = simcore::Site::open(path)->store();
    const simcore::PinIndexSetting index = simcore::BranchArea(store).pinIndex();
    store.write({}, [&](SQLite::Database& db) {
      for (int i = 0; i < staff - 4; ++i) {
        lastPin = QString::number(7000 + i);
        const QByteArray key = simcore::Secrets::pinKey(lastPin, index);
        SQLite::Statement q(db,
                            "INSERT INTO staff (id, display_name, role, pin_form, pin_salt, pin_hash) "
                            "VALUES (?, ?, 'waiter', 'key', x'', ?)");
        q.bind(1, QStringLiteral("stf-bench-%1").arg(i).toStdString());
        q.bind(2, QStringLiteral("Waiter %1").arg(i).toStdString());
        q.bind(3, key.constData(), int(key.size()));
        q.exec();
      }
    });
    awaitResult(core->signIn(pinLogin(QStringLiteral("1111"))));
  }
};

void BM_SignIn(benchmark::State& state) {
  Branch branch(int(state.range(0)));
  const unsigned long long before = simcore::Secrets::derivations();
  for (auto _ : state) awaitResult(branch.core->signIn(pinLogin(branch.lastPin)));
  state.counters["derivations"] = benchmark::Counter(double(simcore::Secrets::derivations() - before) / double(state.iterations()));
}
KAVRO_BENCHMARK(BM_SignIn)
    ->Arg(4)->Arg(20)->Arg(50)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

// The teller, signed in, has a staff drink approved by the manager's PIN.
void BM_Approval(benchmark::State& state) {
  Branch branch(int(state.range(0)));
  const unsigned long long before = simcore::Secrets::derivations();
  for (auto _ : state) awaitResult(branch.core->approveStaffDrink(QStringLiteral("9999")));
  state.counters["derivations"] = benchmark::Counter(double(simcore::Secrets::derivations() - before) / double(state.iterations()));
}
KAVRO_BENCHMARK(BM_Approval)
    ->Arg(4)->Arg(20)->Arg(50)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

// From sending `listMenuItems` to its answer, sent right after a sign-in at 50 staff (arg 1) or alone
// (arg 0). The sign-in's own time is not counted.
void BM_MenuListing(benchmark::State& state) {
  Branch branch(50);
  const bool duringSignIn = state.range(0) != 0;
  for (auto _ : state) {
    std::optional<QCoro::Task<kavro::SessionSnapshot>> signIn;
    if (duringSignIn) signIn.emplace(branch.core->signIn(pinLogin(branch.lastPin)));
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(awaitResult(branch.core->listMenuItems()));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (signIn) awaitResult(std::move(*signIn));
  }
}
KAVRO_BENCHMARK(BM_MenuListing)
    ->ArgName("duringSignIn")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// One derivation at the demo data's PIN index cost, by itself.
void BM_PinKey(benchmark::State& state) {
  simcore::PinIndexSetting index = simcore::DemoData::get().pinIndex;
  index.salt = simcore::Secrets::newPinSalt();  // each device makes its own; none ships
  for (auto _ : state) benchmark::DoNotOptimize(simcore::Secrets::pinKey(QStringLiteral("4821"), index));
  state.SetLabel("m=" + std::to_string(index.cost.memoryKiB) + " KiB, t=" + std::to_string(index.cost.passes));
}
BENCHMARK(BM_PinKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

}  // namespace
