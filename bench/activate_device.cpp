// Sets up the device of the database at the given path with the demo code, as the device set-up
// screen would (the demo history included), so that bench/startup.sh can time the sign-in screen.
// With --large, the branch is then filled up to a large restaurant's size (large_branch.h) from the
// seed given (1 unless one is), and what it holds, the time it took and its digest are printed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "demo_branch.h"
#include "large_branch.h"
#include "simcore/demo_history.h"

int main(int argc, char** argv) {
  using namespace kavro;
  const bool large = argc >= 3 && std::strcmp(argv[2], "--large") == 0;
  if (argc < 2 || (argc > 2 && !large) || argc > 4) {
    std::fprintf(stderr, "usage: activate_device DATABASE [--large [SEED]]\n");
    return 2;
  }
  bench::offscreenApplication("activate_device");
  simcore::useDemoHistory(true);
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  bridge.init(std::make_shared<ProcessImage>());
  const QString path = QString::fromLocal8Bit(argv[1]);
  const std::shared_ptr<KavroBridge> core = bench::awaitResult(KavroBridgeImpl::newInstance(
      bridge, KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                           .dbPath = path,
                           .locale = QStringLiteral("en")})));
  bench::awaitResult(core->activateDevice(QStringLiteral("DEMO-1234")));
  simcore::Runtime::instance().drain();
  if (!large) return 0;
  try {
    const bench::FilledBranch filled = bench::fillLargeBranch(path, argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1);
    std::printf("%s\nfilled in %.2f s; digest %s\n", qPrintable(filled.census.text()), filled.seconds,
                filled.digest.constData());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "activate_device: %s\n", e.what());
    return 1;
  }
  return 0;
}
