/*
 * Captures up to 48 frames, its own included, and returns an empty string when their symbols
 * cannot be had.
 */
#include "toolkit/stack_trace.h"

#include <execinfo.h>

#include <cstdlib>

namespace kavro {

QString currentStackTrace() {
  void* frames[48];
  const int n = backtrace(frames, 48);
  char** symbols = backtrace_symbols(frames, n);
  if (symbols == nullptr) return QString();
  QStringList lines;
  lines.reserve(n);
  for (int i = 1; i < n; ++i) lines.append(QString::fromLocal8Bit(symbols[i]));  // skip this function
  // One block holds the array and its strings.
  std::free(symbols);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace kavro
