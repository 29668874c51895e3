// Sets up the device of the database at the given path with the demo code, as the device set-up
// screen would (the demo history included), so that bench/startup.sh can time the sign-in screen.
#include <cstdio>

#include "demo_branch.h"
#include "simcore/demo_history.h"

int main(int argc, char** argv) {
  using namespace kavro;
  if (argc != 2) {
    std::fprintf(stderr, "usage: activate_device DATABASE\n");
    return 2;
  }
  bench::offscreenApplication("activate_device");
  simcore::useDemoHistory(true);
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  bridge.init(std::make_shared<ProcessImage>());
  const std::shared_ptr<KavroBridge> core = bench::awaitResult(KavroBridgeImpl::newInstance(
      bridge, KavroConfig(QStringLiteral("https://bench.example"), QStringLiteral("prod"), QString::fromLocal8Bit(argv[1]),
                          QStringLiteral("en"), std::nullopt)));
  bench::awaitResult(core->activateDevice(QStringLiteral("DEMO-1234")));
  simcore::Runtime::instance().drain();
  return 0;
}
