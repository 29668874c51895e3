// The crash scrubber over long texts: ordinary log words with secrets among them, and texts made of one
// hostile unit repeated (the shapes that cost a backtracking pattern most). Time per text of 50 KB and
// of 1 MB; the rate should not fall as the text grows.
#include <benchmark/benchmark.h>

#include <QString>

#include "platform/crash_scrubber.h"

namespace {

QString made(const char* unit, int bytes) {
  const QString one = QString::fromUtf8(unit);
  return one.repeated(std::max(1, bytes / int(one.size())));
}

const char* const kUnits[] = {
    // Ordinary words of a log, a secret now and then.
    "printer offline after 3 tries, order W-1001 paid 12.50 by card 4111 1111 1111 1111; pin=4821 retry. ",
    "a",      "1 ",    "4111 ",  "a@",   "\\\"", "pin=",  "eyJa.", "%3D",  "+1.",  "SA03 ", "login(",
    "x: y ",  "رمز ", "٤",      "ｐａｓｓ ",
};

void Scrub(benchmark::State& state) {
  const QString text = made(kUnits[state.range(0)], int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(kavro::scrubText(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
  state.SetLabel(QString::fromUtf8(kUnits[state.range(0)]).left(12).toStdString());
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int unit = 0; unit < int(std::size(kUnits)); ++unit)
    for (int bytes : {50 * 1024, 1024 * 1024}) b->Args({unit, bytes});
}

BENCHMARK(Scrub)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
