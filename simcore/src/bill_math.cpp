/*
 * Prices an amount in integer minor units: figures() turns the rates into millionths, and
 * roundDiv() does each division in 128 bits, so products do not overflow before rounding.
 */
#include "bill_math.h"

#include <cmath>

#include "core_bridge/generated/api/error.h"
#include "simcore/branch_area.h"

namespace simcore::bill {

qint64 ppm(double fraction) {
  return std::llround(fraction * double(kMillion));
}

// Works on magnitudes and restores the sign last, so halves round away from zero: -5 / 2 becomes
// (5 + 1) / 2 = 3, then -3. den must not be zero.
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

double checkedTaxRate(double rate) {
  // NaN passes both range comparisons, hence the separate isfinite test.
  if (!std::isfinite(rate) || rate < 0 || rate > 1)
    throw kavro::KavroError::validation(
        QStringLiteral("tax_rate"),
        // Shown after the field's own name: "tax rate -100 % is not between 0 and 100 %".
        QStringLiteral("%1 % is not between 0 and 100 %").arg(QString::number(rate * 100, 'g', 6)));
  return rate;
}

Rates Rates::of(Store& store) {
  const BranchInfo branch = BranchArea(store).info();
  return Rates{checkedTaxRate(branch.taxRate), branch.taxInclusive, branch.serviceChargeRate};
}

Figures figures(qint64 netMinor, const Rates& rates, bool withService) {
  Figures f;
  const qint64 taxPpm = ppm(checkedTaxRate(rates.taxRate));
  f.serviceMinor = withService ? share(netMinor, rates.serviceRate) : 0;
  // At 15 %, 1150 with tax included holds 1150 * 150000 / 1150000 = 150; 1000 without it gains
  // 150.
  f.taxMinor = rates.taxInclusive ? roundDiv(__int128(netMinor) * taxPpm, kMillion + taxPpm)
                                  : roundDiv(__int128(netMinor) * taxPpm, kMillion);
  f.totalMinor = netMinor + f.serviceMinor + (rates.taxInclusive ? 0 : f.taxMinor);
  return f;
}

}  // namespace simcore::bill
