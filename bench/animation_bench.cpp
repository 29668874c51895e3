// The cost of one frame while many animations run: every running controller steps its simulation and
// tells its listener, as a screen full of pressed tiles, pulses and fades would.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "toolkit/animation_controller.h"
#include "toolkit/fake_clock.h"

using namespace std::chrono_literals;

namespace {

constexpr int kControllers = 200;

void BM_FrameWith200RepeatingControllers(benchmark::State& state) {
  kavro::ScopedFakeClock clock;
  std::vector<std::unique_ptr<kavro::AnimationController>> controllers;
  double sink = 0;
  for (int i = 0; i < kControllers; ++i) {
    auto c =
        std::make_unique<kavro::AnimationController>(kavro::AnimationController::Config{.duration = 750ms});
    QObject::connect(c.get(), &kavro::AnimationController::valueChanged, [&sink](double v) { sink += v; });
    c->repeat(std::nullopt, std::nullopt, true);
    controllers.push_back(std::move(c));
  }
  for (auto _ : state) {
    clock.advance(kavro::Clock::kFrameInterval);
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_FrameWith200RepeatingControllers);

void BM_FrameWith200Springs(benchmark::State& state) {
  kavro::ScopedFakeClock clock;
  const auto press = kavro::SpringDescription::withDampingRatio(1, 620, 0.72);
  std::vector<std::unique_ptr<kavro::AnimationController>> controllers;
  double sink = 0;
  for (int i = 0; i < kControllers; ++i) {
    auto c = std::make_unique<kavro::AnimationController>(kavro::AnimationController::unbounded(1.0));
    auto* raw = c.get();
    QObject::connect(raw, &kavro::AnimationController::valueChanged, [&sink](double v) { sink += v; });
    // Pressed and released for ever: each settled spring turns round.
    QObject::connect(raw, &kavro::AnimationController::statusChanged, [raw, press](kavro::AnimationStatus s) {
      if (s == kavro::AnimationStatus::completed) raw->springTo(raw->value() < 0.98 ? 1.0 : 0.97, press);
    });
    raw->springTo(0.97, press);
    controllers.push_back(std::move(c));
  }
  for (auto _ : state) {
    clock.advance(kavro::Clock::kFrameInterval);
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_FrameWith200Springs);

}  // namespace
