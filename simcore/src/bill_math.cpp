#include "bill_math.h"

#include <cmath>

#include "simcore/store.h"

namespace simcore::bill {

qint64 ppm(double fraction) {
  return std::llround(fraction * double(kMillion));
}

qint64 roundDiv(__int128 num, __int128 den) {
  const bool negative = (num < 0) != (den < 0);
  if (num < 0) num = -num;
  if (den < 0) den = -den;
  const __int128 q = (num + den / 2) / den;
  return qint64(negative ? -q : q);
}

qint64 share(qint64 amountMinor, double fraction) {
  return roundDiv(__int128(amountMinor) * ppm(fraction), kMillion);
}

Rates Rates::of(Store& store) {
  SQLite::Statement q(store.db(), "SELECT tax_rate, tax_inclusive, service_charge_rate FROM branch LIMIT 1");
  if (!q.executeStep()) return {};
  return Rates{q.getColumn(0).getDouble(), q.getColumn(1).getInt() != 0, q.getColumn(2).getDouble()};
}

Figures figures(qint64 netMinor, const Rates& rates, bool withService) {
  Figures f;
  const qint64 taxPpm = ppm(rates.taxRate);
  f.serviceMinor = withService ? share(netMinor, rates.serviceRate) : 0;
  f.taxMinor = rates.taxInclusive ? roundDiv(__int128(netMinor) * taxPpm, kMillion + taxPpm)
                                  : roundDiv(__int128(netMinor) * taxPpm, kMillion);
  f.totalMinor = netMinor + f.serviceMinor + (rates.taxInclusive ? 0 : f.taxMinor);
  return f;
}

}  // namespace simcore::bill
